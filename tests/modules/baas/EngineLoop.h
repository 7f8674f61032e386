#pragma once
// An engine on a manual clock for the backend tests, with two empty scenes to move
// between, and a pump that runs frames until a reply has come in.
#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Engine.h"
#include "modules/core/TovaroManager.h"
#include "platform/Profile.h"
#include "modules/baas/API.h"
#include "platform/HttpClient.h"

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
        API::PlayerToken.reset();
        API::PlayerId.reset();
        API::LastErrorMethod = nullptr;
        engine.Scenes().RegisterScene("main", [](engine::Scene&) {});
        engine.Scenes().RegisterScene("map", [](engine::Scene&) {});
        GoTo("main");
    }
    void TearDown() override {
        API::CurrentPushToken = nullptr;
        API::PlayerToken.reset();
        API::PlayerId.reset();
        API::LastErrorMethod = nullptr;
    }

    void GoTo(const std::string& scene) {
        engine.Scenes().LoadScene(scene);
        engine.Step(0);
        ASSERT_EQ(engine.ActiveSceneName(), scene);
    }

    // Frames of 1/60 s of game time until done() holds; between frames it waits for the
    // loopback socket, so a bound of frames is also a bound of real time.
    bool Pump(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            engine.Step(1.0 / 60);
            if (done()) return true;
            platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(5));
        }
        return done();
    }

    // Runs frames until no backend transfer is left and a few more frames have passed.
    void Settle() {
        Pump([] { return platform::HttpClient::Default().Running() == 0; });
        for (int i = 0; i < 5; ++i) engine.Step(1.0 / 60);
    }
};

}  // namespace Tovaro::BaaS::testing
