#pragma once
// The game's own scenes on a manual clock against the reference backend, started in this
// process on a loopback port: start-up runs from the splash scene as the program runs it,
// with a fresh profile and empty catalogue registries per test. Relaunch() stands in for
// quitting and starting the game again on the same device.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "game/GameFixture.h"
#include "game/market/AdsManager.h"
#include "game/scenes/GameScenes.h"
#include "game/shell/GameInitializer.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSettings.h"
#include "game/shell/IntroSceneManager.h"
#include "game/shell/InventoryInitializer.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/GameSounds.h"
#include "modules/baas/API.h"
#include "modules/social/SocialsManager.h"
#include "modules/store/EconomyFixture.h"
#include "network/Game.h"
#include "platform/HttpClient.h"
#include "platform/ads/SandboxAdService.h"
#include "platform/sandbox/InAppStore.h"
#include "support/CountedRoute.h"

class StartupFixture : public GameFixture<EconomyTest> {
protected:
    std::unique_ptr<engine::Engine> engine;

    engine::Engine& GameEngine() override { return *engine; }

    void SetUp() override {
        GameFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(backend.PointClient());
        Launch();
    }

    void TearDown() override {
        if (countedRoutes_) server::RegisterEndpoints(backend->GetApi()->Routes());
        engine.reset();
        ResetStatics();
        GameFixture::TearDown();
    }

    static void ResetStatics() {
        platform::InAppStore::SetCurrent(nullptr);
        platform::ads::AdService::SetCurrent(std::make_shared<platform::ads::SandboxAdService>());
    }

    // A fresh engine with the game's scenes, opening on the splash scene.
    void Launch() {
        engine::EngineOptions o;
        o.manualClock = true;
        o.seed = 3;
        engine = std::make_unique<engine::Engine>(o);
        GameScenes::RegisterAll(engine->Scenes());
        engine->Scenes().LoadScene(GameScenes::First);
    }

    // The game quits and starts again on the same device: same profile, empty memory.
    void Relaunch() {
        engine.reset();
        ResetStatics();
        ResetCatalogue();
        Restart();
        ASSERT_TRUE(backend.PointClient());
        lines.clear();
        warnings.clear();
        Launch();
    }

    // Start-up waits longer than one request.
    bool Pump(const std::function<bool()>& done, int maxFrames = 3000, double dt = 0) {
        return GameFixture::Pump(done, maxFrames, dt);
    }

    IntroSceneManager* Intro() { return IntroSceneManager::Instance.Get(); }
    bool AllStepsDone() {
        auto* intro = Intro();
        return intro && intro->progressSteps.size() == 10 && intro->StepsNotDone().empty();
    }
    bool OnMain() { return engine->ActiveSceneName() == "main"; }

    // Start-up to its end: the steps at no game time, then the bar fills.
    void StartUp() {
        ASSERT_TRUE(Pump([&] { return AllStepsDone(); })) << Missing();
        ASSERT_TRUE(Pump([&] { return OnMain(); }, 200, 0.05));
        engine->Step(0);
    }

    std::string Missing() {
        std::string all;
        if (auto* intro = Intro())
            for (auto& s : intro->StepsNotDone()) all += s + " ";
        return "steps not done: " + all;
    }

    // Requests of one path as the backend gets them; the first `failing` are answered
    // with a storage failure. The real endpoints come back after the test.
    std::shared_ptr<testsupport::CountedRoute> Requests(const std::string& path, int failing = 0) {
        countedRoutes_ = true;
        return testsupport::CountRequests(*backend->GetApi(), path, failing);
    }
    // Frames at no game time until no transfer is under way: what was sent has arrived.
    void Settle() {
        Pump([] { return platform::HttpClient::Default().Running() == 0; });
        engine->Step(0);
    }

    int Count(std::string_view start) const {
        int n = 0;
        for (auto& l : lines)
            if (std::string_view(l).starts_with(start)) ++n;
        return n;
    }
    bool LoadingShown() const {
        auto* objects = PermanentObjects::Instance.Get();
        auto* loading = objects ? objects->Loading.Get() : nullptr;
        return loading && loading->ActiveSelf();
    }

private:
    bool countedRoutes_ = false;
};
