#pragma once
// What the game-side fixtures share: the reference backend in this process on a loopback
// port for the suite, a profile folder of the test's own (Profile is TempProfile or one
// built on it), the game's sounds read from that folder and played on SDL's dummy driver,
// a pump over the fixture's engine, and a login at the backend. The player's token goes
// at the end of each test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/sdl/audio/Mixer.h"
#include "game/ui/GameSounds.h"
#include "modules/baas/API.h"
#include "support/LoopbackBackend.h"
#include "support/Pump.h"

template <class Profile>
class GameFixture : public Profile {
public:
    static inline testsupport::LoopbackBackend backend;

    static void SetUpTestSuite() { backend.Start("qilaa-game-server"); }
    static void TearDownTestSuite() { backend.Stop(); }

protected:
    // The engine the fixture runs (it may be made anew within a test).
    virtual engine::Engine& GameEngine() = 0;

    void SetUp() override {
        Profile::SetUp();
        ASSERT_TRUE(backend);
        GameSounds::SetFolder(this->Dir() / "sounds");
        engine::sdl::Mixer::PreferDummyDriver(true);
    }

    void TearDown() override {
        GameSounds::SetFolder({});
        Profile::TearDown();
    }

    // Frames of dt seconds (none by default: no countdown moves) until done() holds.
    bool Pump(const std::function<bool()>& done, int maxFrames = 2000, double dt = 0) {
        return testsupport::PumpUntil(GameEngine(), done, maxFrames, dt);
    }

    // Logs in with the device id "<prefix><test name>", so each test is a player of its own.
    void LoginAs(std::string_view prefix) {
        bool done = false;
        Tovaro::BaaS::LoginWithCustomIDRequest r;
        r.CustomId = std::string(prefix) + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Tovaro::BaaS::API::LoginWithCustomID(r, [&](const Tovaro::BaaS::LoginResult& result) {
            done = true;
            EXPECT_FALSE(result.isError) << result.ErrorDescription;
        });
        ASSERT_TRUE(Pump([&] { return done; }));
    }
};
