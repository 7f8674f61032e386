#pragma once
// An engine on a manual clock for the backend tests, with two empty scenes to move
// between, and a pump that runs frames until a reply has come in.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Engine.h"
#include "modules/core/TovaroManager.h"
#include "platform/Profile.h"
#include "modules/baas/API.h"
#include "support/Pump.h"

namespace Tovaro::BaaS::testing {

class EngineLoop : public ::testing::Test {
protected:
    engine::Engine engine{ManualClock()};

    static engine::EngineOptions ManualClock() {
        engine::EngineOptions options;
        options.manualClock = true;
        return options;
    }

    void SetUp() override {
        static const bool profile = [] {
            // Device id and preferences of these tests stay in a folder of their own.
            platform::Profile::UseDir(std::filesystem::temp_directory_path() / "qilaa-baas-test-profile");
            return true;
        }();
        (void)profile;
        TovaroManager::RegisterTemplate(engine.Scenes());
        engine.Scenes().RegisterScene("main", [](engine::Scene&) {});
        engine.Scenes().RegisterScene("map", [](engine::Scene&) {});
        GoTo("main");
    }
    void TearDown() override {
    }

    void GoTo(const std::string& scene) {
        engine.Scenes().LoadScene(scene);
        engine.Step(0);
        ASSERT_EQ(engine.ActiveSceneName(), scene);
    }

    // Frames of 1/60 s of game time until done() holds.
    bool Pump(const std::function<bool()>& done, int maxFrames = 2000) {
        return testsupport::PumpUntil(engine, done, maxFrames, 1.0 / 60);
    }

    // Runs frames until no backend transfer is left and a few more frames have passed.
    void Settle() { testsupport::SettleTransfers(engine, 1.0 / 60); }

    // One request, pumped until its reply (none when it never came).
    template <class T, class Send>
    std::optional<T> Call(Send send) {
        return testsupport::CallAndPump<T>(engine, std::move(send));
    }
};

}  // namespace Tovaro::BaaS::testing
