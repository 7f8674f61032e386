// Levels and worlds: the life cycle with its counters and times on the engine's manual
// clock, the order of the notifications, gates and primary missions, and world structure.
#include <vector>

#include "support/Subscriptions.h"
#include "modules/levelup/Level.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/ProgressFixture.h"
#include "modules/levelup/RecordMission.h"
#include "modules/levelup/ScheduleGate.h"
#include "modules/levelup/Score.h"
#include "modules/levelup/ScoreTemplate.h"
#include "modules/levelup/VirtualCurrencyReward.h"
#include "modules/levelup/World.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/store/VirtualCurrency.h"

using namespace Tovaro::LevelUp;
using Tovaro::Store::StoreManager;
using Tovaro::Store::VirtualCurrency;

// Drives levels, worlds and their scores, missions and gates by hand, then checks stored counters
// and the log of notifications. Elapse moves the engine clock between Start and End, so play times
// are known exactly, while RecordAll turns notifications into strings kept in the order they
// arrive. A test that compares the log has to call RecordAll before the play it checks.
class LevelWorldTest : public ProgressTest {
protected:
    testutil::Subscriptions subs;
    void SetUp() override {
        ProgressTest::SetUp();
        Engine();
        Elapse(100);  // a level's clock readings need not start at zero
    }
    // The shared events log every level, container and score, whichever container is passed; the
    // argument matters for "own-completed" alone. A second call in one test would log each shared
    // event twice.
    void RecordAll(Container& container) {
        subs += LevelUpEvents::OnLevelStarted.Add([this](Level& l) { calls.push_back("started:" + l.GetName()); });
        subs += LevelUpEvents::OnLevelEnded.Add(
            [this](Level& l, bool done) { calls.push_back("ended:" + l.GetName() + (done ? ":1" : ":0")); });
        subs += LevelUpEvents::OnContainerCompleted.Add(
            [this](Container& c, bool done) { calls.push_back("completed:" + c.GetName() + (done ? ":1" : ":0")); });
        subs += container.OnContainerCompleted.Add(
            [this](Container& c, bool done) { calls.push_back("own-completed:" + c.GetName() + (done ? ":1" : ":0")); });
        subs += LevelUpEvents::OnScoreNewRecord.Add([this](Score& s, float) { calls.push_back("record:" + s.GetName()); });
    }
    std::vector<std::string> calls;
};

TEST_F(LevelWorldTest, CompletionsKeepCountersAndTimes) {
    auto& level = LevelUpManager::Create<Level>("l1");
    EXPECT_EQ(level.Status(), LevelStatus::Idle);
    level.End(true);
    EXPECT_EQ(level.GetTimesPlayed(), 0) << "an idle level cannot end";
    EXPECT_FALSE(level.StorageItem.IsPreviouslyStored());

    level.Start();
    Elapse(30.5);
    level.End(true);
    EXPECT_EQ(level.Status(), LevelStatus::Completed);
    level.Start();
    Elapse(20.2);
    level.End(true);

    EXPECT_EQ(level.GetTimesStarted(), 2);
    EXPECT_EQ(level.GetTimesPlayed(), 2);
    EXPECT_EQ(level.GetTimesCompleted(), 2);
    // The plays took 30.5 and 20.2 seconds, so the second is both the fastest and the last. The
    // tolerance allows for the values being read as floats.
    EXPECT_NEAR(level.StorageItem.GetFloat("time.fastest"), 20.2, 1e-3);
    EXPECT_NEAR(level.StorageItem.GetFloat("time.slowest"), 30.5, 1e-3);
    EXPECT_NEAR(level.StorageItem.GetFloat("time.last"), 20.2, 1e-3);
    // These getters give whole seconds: 30.5 reads as 30 and 20.2 as 20.
    EXPECT_EQ(level.GetFastestCompletionTime(), 20);
    EXPECT_EQ(level.GetSlowestCompletionTime(), 30);
    EXPECT_EQ(level.GetLastCompletionTime(), 20);
    EXPECT_TRUE(Tovaro::Storage::StorageItemsManager::StringStackStorage().Contains("level.l1"));

    // A failed play counts as played only, and leaves the times alone.
    level.Start();
    // One second would become the new last time if failed plays were timed, so the unchanged 20
    // below shows that they are not.
    Elapse(1);
    level.End(false);
    EXPECT_EQ(level.Status(), LevelStatus::Ended);
    EXPECT_EQ(level.GetTimesPlayed(), 3);
    EXPECT_EQ(level.GetTimesCompleted(), 2);
    EXPECT_EQ(level.GetLastCompletionTime(), 20);
}

TEST_F(LevelWorldTest, PausesAreTakenOffUnlessStillOpenAtTheEnd) {
    auto& level = LevelUpManager::Create<Level>("l1");
    level.Pause();
    level.Resume();
    EXPECT_EQ(level.Status(), LevelStatus::Idle) << "pause and resume need a running level";

    level.Start();
    Elapse(10);
    level.Pause();
    level.Pause();
    EXPECT_EQ(level.Status(), LevelStatus::Paused);
    Elapse(5);
    level.Start();
    EXPECT_EQ(level.Status(), LevelStatus::Paused) << "no start while paused";
    level.Resume();
    level.Resume();
    Elapse(3);
    level.End(true);
    // 18 seconds passed from Start to End and 5 of them were paused, leaving 10 + 3 = 13.
    EXPECT_NEAR(level.StorageItem.GetFloat("time.last"), 13, 1e-3);

    level.Start();
    Elapse(4);
    level.Pause();
    Elapse(6);
    level.End(true);  // the open pause counts as play time
    EXPECT_NEAR(level.StorageItem.GetFloat("time.last"), 10, 1e-3);
    // Neither the 5 seconds paused in the first play nor the 6 of the pause left open remain in
    // the total.
    EXPECT_EQ(level.TotalPauseTime, 0);
    EXPECT_EQ(level.GetTimesStarted(), 2);
}

TEST_F(LevelWorldTest, EngineTimeScaleDoesNotStopTheLevelClock) {
    auto& level = LevelUpManager::Create<Level>("l1");
    // At a scale of 0 scaled time stands still, so the 2.5 seconds can come only from the engine's
    // unscaled time.
    Engine().SetTimeScale(0);
    level.Start();
    Engine().Step(2.5);
    level.End(true);
    EXPECT_NEAR(level.StorageItem.GetFloat("time.last"), 2.5, 1e-3);
}

TEST_F(LevelWorldTest, EndingAnnouncesThenCompletesThenReleasesMissions) {
    auto& higher = LevelUpManager::Create<ScoreTemplate>(ScoreType::HigherIsBetter, 0.0f);
    Score& points = higher.Clone("points");
    auto& gold = StoreManager::Create<VirtualCurrency>("gold");
    auto& prize = LevelUpManager::Create<VirtualCurrencyReward>("prize", gold, 25);
    auto& mission = LevelUpManager::Create<RecordMission>("hundred", std::vector<Reward*>{&prize}, points, 100.0f);
    auto& level = LevelUpManager::Create<Level>("l1");
    level.AddScore(points).AddMission(mission);
    RecordAll(level);

    level.Start();
    EXPECT_TRUE(mission.IsSubscribedToEvents());
    points.Set(60);
    // End without an argument works out success from the missions: 60 is below the required 100,
    // so this play fails.
    level.End();
    EXPECT_EQ(level.Status(), LevelStatus::Ended) << "a primary mission is not completed";
    EXPECT_FALSE(mission.IsCompleted());
    EXPECT_EQ(level.GetTimesCompleted(), 0);
    EXPECT_FALSE(mission.IsSubscribedToEvents());
    EXPECT_EQ(points.GetBestRecord(), 0) << "an unsuccessful end saves no score";

    calls.clear();
    level.Start();
    points.Set(120);
    level.End();
    // Success is announced before the record is saved, so it is judged from the current score of
    // 120 and not from a mission already completed. Saving the record then completes the mission,
    // which must still be subscribed to hear of it; releasing it earlier would lose the 25 gold.
    EXPECT_EQ(calls, (std::vector<std::string>{"started:l1", "ended:l1:1", "record:points", "completed:l1:1",
                                               "own-completed:l1:1"}));
    EXPECT_EQ(points.GetBestRecord(), 120);
    EXPECT_TRUE(mission.IsCompleted()) << "the record came while the level still ran";
    EXPECT_EQ(gold.Inventory.GetBalance(), 25);
    EXPECT_FALSE(mission.IsSubscribedToEvents());
}

TEST_F(LevelWorldTest, GatedLevelStartsOnlyOnceItsGateIsOpen) {
    auto& gate = LevelUpManager::Create<ScheduleGate>("key", Schedule::AnyTimeOnce());
    auto& level = LevelUpManager::Create<Level>("locked", gate);
    RecordAll(level);
    EXPECT_FALSE(level.CanStart());
    level.Start();
    EXPECT_EQ(level.Status(), LevelStatus::Idle);
    EXPECT_TRUE(calls.empty());
    gate.Open();
    EXPECT_TRUE(level.CanStart());
    level.Start();
    EXPECT_FALSE(level.CanStart()) << "already running";
    level.Start();
    EXPECT_EQ(level.GetTimesStarted(), 1);

    // Restart ends the running play as a failure and starts a new one, so starts go from 1 to 2
    // and plays from 0 to 1. The gate need not be opened again.
    level.Restart();
    EXPECT_EQ(level.Status(), LevelStatus::Running);
    EXPECT_EQ(level.GetTimesStarted(), 2);
    EXPECT_EQ(level.GetTimesPlayed(), 1);
    // The completion events are raised for a failed end too, with false, so a handler must look at
    // the flag before taking the call as success.
    EXPECT_EQ(calls, (std::vector<std::string>{"started:locked", "ended:locked:0", "completed:locked:0",
                                               "own-completed:locked:0", "started:locked"}));
}

TEST_F(LevelWorldTest, WorldsHoldContainersAndStoreTheirCompletion) {
    auto& world = LevelUpManager::Create<World>("w");
    auto& inner = LevelUpManager::Create<World>("inner");
    auto& level = LevelUpManager::Create<Level>("l1");
    auto& higher = LevelUpManager::Create<ScoreTemplate>(ScoreType::HigherIsBetter, 0.0f);
    Score& stars = higher.Clone("stars");
    world.AddScore(stars);
    world.AddSubContainer(level).AddSubContainer(inner);
    // A world refuses to be its own child: it logs a warning and leaves its parent and its
    // children as they were.
    world.AddSubContainer(world);
    EXPECT_EQ(warnings, std::vector<std::string>{"Incorrect Containers relation"});
    EXPECT_EQ(level.ParentWorld(), &world);
    EXPECT_EQ(world.ParentWorld(), nullptr);
    // Asking for a type keeps one slot per child, with null where the child is of another type,
    // here the inner world, so callers must check the pointers.
    EXPECT_EQ(world.GetSubContainers<Level>(), (std::vector<Level*>{&level, nullptr}));
    EXPECT_EQ(world.GetSubContainers<Container>(), (std::vector<Container*>{&level, &inner}));
    EXPECT_EQ(LevelUpManager::GetContainer("inner"), &inner);

    RecordAll(world);
    EXPECT_FALSE(world.IsCompleted());
    stars.Set(3);
    // Completing a world saves its scores first, so 3 becomes the best record and is announced
    // before the completion events.
    world.SetCompleted(true);
    EXPECT_TRUE(world.IsCompleted());
    EXPECT_EQ(Store().GetInt("world.w"), 1);
    EXPECT_TRUE(Tovaro::Storage::StorageItemsManager::BoolStackStorage().Contains("world.w"));
    EXPECT_EQ(stars.GetBestRecord(), 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"record:stars", "completed:w:1", "own-completed:w:1"}));
    world.SetCompleted(false);
    EXPECT_FALSE(world.IsCompleted());
}
