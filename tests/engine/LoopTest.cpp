/*
 * Runs whole frames by hand and checks the order of work within one, how longer runs end and what
 * the clock does with odd durations. Frame hooks, input handlers and the Update of Marks write to
 * one shared log, which shows their order. Step runs a single frame, while RunHeadless and
 * RunUntil repeat frames until a request, a condition or a time bound stops them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/ManualEngine.h"

using engine::Engine;
using engine::Key;
using engine::KeyEvent;

namespace {

struct Marks : engine::Component {
    // Must be set before the first frame, as must engine when nested is true; Update uses both
    // pointers unchecked.
    std::vector<std::string>* log = nullptr;
    Engine* engine = nullptr;
    bool nested = false;
    void Update(float) override {
        log->push_back("update");
        if (nested) engine->Step(1.0);  // refused: a frame inside a frame
    }
};

class LoopTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Engine engine{enginetest::ManualOptions()};
};

TEST_F(LoopTest, HooksThenInputThenUpdatesEachFrame) {
    auto& m = engine.CreateObject("M").AddComponent<Marks>();
    m.log = &log;
    engine::ScopedConnection hook = engine.AddFrameHook([&] { log.push_back("hook"); });
    engine::ScopedConnection back = engine.GetInput().OnBack.Add([&] { log.push_back("back"); });
    engine::ScopedConnection key = engine.GetInput().OnKey.Add([&](const KeyEvent& k) {
        log.push_back("key " + k.text);
    });
    engine.GetInput().PressBack();
    engine.GetInput().FeedKey({Key::Character, true, "ب"});
    EXPECT_TRUE(log.empty()) << "input waits for the frame";
    engine.Step(0.1);
    engine.Step(0.1);
    // The first frame used up the queued input, so the second has just its hook and update.
    EXPECT_EQ(log, (std::vector<std::string>{"hook", "back", "key ب", "update", "hook", "update"}));
}

TEST_F(LoopTest, AFrameCannotStartInsideAFrame) {
    auto& m = engine.CreateObject("M").AddComponent<Marks>();
    m.log = &log;
    m.engine = &engine;
    m.nested = true;
    engine.Step(0.1);
    EXPECT_EQ(engine.Time().frameCount, 1u);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(LoopTest, HeadlessRunStopsOnQuitOrAtItsBound) {
    int frames = 0;
    engine::ScopedConnection hook = engine.AddFrameHook([&] {
        // The frame that asks to quit is still counted, so the run returns 30.
        if (++frames == 30) engine.Quit();
    });
    bool quitHeard = false;
    engine::ScopedConnection onQuit = engine.OnQuit.Add([&] { quitHeard = true; });
    EXPECT_EQ(engine.RunHeadless(60), 30u);
    EXPECT_TRUE(quitHeard);
    EXPECT_TRUE(engine.QuitRequested());

    Engine bounded(enginetest::ManualOptions());
    // Ten frames a second for 2.0 seconds make 20 frames.
    EXPECT_EQ(bounded.RunHeadless(10, 2.0), 20u);
    EXPECT_NEAR(bounded.Time().realtimeSinceStartup, 2.0, 1e-9);
}

TEST_F(LoopTest, RunUntilGivesUpAtItsBound) {
    int n = 0;
    engine::ScopedConnection hook = engine.AddFrameHook([&] { ++n; });
    EXPECT_TRUE(engine.RunUntil([&] { return n >= 3; }, 10, 0.5));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(engine.RunUntil([] { return false; }, 1.0, 0.25));
    // A bound of 1.0 at 0.25 a frame allows four more frames, taking n from 3 to 7.
    EXPECT_EQ(n, 7);
}

TEST_F(LoopTest, FlagsAndBadDurations) {
    engine.SetKeepScreenAwake(true);
    engine.SetRunInBackground(true);
    EXPECT_TRUE(engine.KeepScreenAwake());
    EXPECT_TRUE(engine.RunInBackground());
    // Negative and NaN durations count as frames of zero length: frameCount reaches 2 while time
    // stays 0.
    engine.Step(-1);
    engine.Step(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(engine.Time().time, 0.0) << "time never runs backwards or turns NaN";
    EXPECT_EQ(engine.Time().frameCount, 2u);
    EXPECT_EQ(Engine::Current(), &engine);
}

}  // namespace
