#pragma once
// The game's own scenes on a manual clock against the reference backend, started in this
// process on a loopback port: start-up runs from the splash scene as the program runs it,
// with a fresh profile and empty catalogue registries per test. Relaunch() stands in for
// quitting and starting the game again on the same device.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "engine/Engine.h"
#include "engine/sdl/audio/Mixer.h"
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
#include "server/Server.h"

class StartupFixture : public EconomyTest {
public:
    static inline std::unique_ptr<server::Server> backend;
    static inline std::filesystem::path dataDir;

    static void SetUpTestSuite() {
        dataDir = std::filesystem::temp_directory_path() / ("qilaa-startup-server-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        backend = std::make_unique<server::Server>();
        server::ServerOptions options;
        options.dataDir = dataDir;
        options.threads = 2;
        if (!backend->Start(options)) {
            ADD_FAILURE() << "reference backend did not start: " << backend->Error();
            backend.reset();
        }
    }
    static void TearDownTestSuite() {
        if (backend) backend->Stop();
        backend.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

protected:
    std::unique_ptr<engine::Engine> engine;

    void SetUp() override {
        EconomyTest::SetUp();
        ASSERT_TRUE(backend);
        GameSounds::SetFolder(Dir() / "sounds");
        engine::sdl::Mixer::PreferDummyDriver(true);
        ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL(backend->BaseUrl()));
        Launch();
    }

    void TearDown() override {
        engine.reset();
        ResetStatics();
        GameSounds::SetFolder({});
        EconomyTest::TearDown();
    }

    static void ResetStatics() {
        GameSettings::ResetToDefaults();
        AdsManager::ResetForTesting();
        Tovaro::Social::SocialsManager::ResetForTesting();
        InventoryInitializer::OnFinish.Clear();
        BackButtonPress::OnBackPress.Clear();
        SceneLoader::GameState = {};
        PermanentObjects::ShouldShowConfirmOnButtonsClick = false;
        GameManagerScript::ResetStaticVariables();
        GameInitializer::LoginStarted = false;
        Tovaro::BaaS::API::PlayerToken.reset();
        Tovaro::BaaS::API::PlayerId.reset();
        Tovaro::BaaS::API::LastErrorMethod = nullptr;
        NetworkHandler::Game::player = {};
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
        ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL(backend->BaseUrl()));
        lines.clear();
        warnings.clear();
        Launch();
    }

    // Frames of dt seconds until done() holds, waiting on the loopback socket between
    // them: a bound of frames is also a bound of real time.
    bool Pump(const std::function<bool()>& done, int maxFrames = 3000, double dt = 0) {
        for (int i = 0; i < maxFrames; ++i) {
            engine->Step(dt);
            if (done()) return true;
            platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(5));
        }
        return done();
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
};
