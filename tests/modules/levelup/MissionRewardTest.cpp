// Missions and rewards: completion through the gate, one-time rewards, the refusals, and
// the random and sequence rewards' choices.
#include <algorithm>
#include <vector>

#include "modules/levelup/Container.h"
#include "modules/levelup/ContainerCompletionMission.h"
#include "modules/levelup/CurrencyBalanceMission.h"
#include "modules/levelup/Gate.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/ProgressFixture.h"
#include "modules/levelup/RandomReward.h"
#include "modules/levelup/RecordMission.h"
#include "modules/levelup/Score.h"
#include "modules/levelup/ScoreTemplate.h"
#include "modules/levelup/SequenceReward.h"
#include "modules/levelup/VirtualCurrencyReward.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/store/VirtualCurrency.h"

using namespace Tovaro::LevelUp;
using Tovaro::Store::StoreManager;
using Tovaro::Store::VirtualCurrency;

// Exercises rewards and missions mainly through the gold balance: a test changes the balance or a
// score, or calls Give or Complete, and then reads what was paid. Both currencies are made after
// the base SetUp, and the pointers are null until then. What has been given is stored under the
// reward's name, so a reward needs a name of its own to start as not given.
class MissionRewardTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        gold = &StoreManager::Create<VirtualCurrency>("gold");
        diamonds = &StoreManager::Create<VirtualCurrency>("diamonds");
    }
    VirtualCurrencyReward& GoldReward(const std::string& name, int amount) {
        return LevelUpManager::Create<VirtualCurrencyReward>(name, *gold, amount);
    }
    VirtualCurrency* gold = nullptr;
    VirtualCurrency* diamonds = nullptr;
};

TEST_F(MissionRewardTest, BalanceMissionCompletesOnceAndPaysItsReward) {
    auto& bonus = GoldReward("bonus", 50);
    auto& gems = LevelUpManager::Create<VirtualCurrencyReward>("gems", *diamonds, 2);
    auto& mission = LevelUpManager::Create<CurrencyBalanceMission>("saver", std::vector<Reward*>{&bonus, &gems}, *gold, 100);
    EXPECT_TRUE(mission.IsSubscribedToEvents());
    EXPECT_TRUE(mission.IsPrimary());
    EXPECT_EQ(mission.Gate().GetName(), "saver");
    gold->Inventory.SetBalance(90);
    EXPECT_FALSE(mission.IsCompleted());
    EXPECT_TRUE(mission.IsAvailable());

    // 120 passes the 100 needed, and the bonus of 50 brings the balance to 170. That payment
    // raises the very balance the mission watches, yet the mission must complete just once.
    gold->Inventory.SetBalance(120);
    EXPECT_TRUE(mission.IsCompleted());
    EXPECT_EQ(gold->Inventory.GetBalance(), 170);
    EXPECT_EQ(diamonds->Inventory.GetBalance(), 2);
    EXPECT_EQ(Store().GetInt("mission.saver"), 1);
    EXPECT_EQ(Store().GetInt("reward.bonus"), 1);
    EXPECT_EQ(Store().GetInt("gate.saver"), 1);
    EXPECT_TRUE(Tovaro::Storage::StorageItemsManager::IntStackStorage().Contains("mission.saver"));
    EXPECT_TRUE(Tovaro::Storage::StorageItemsManager::IntStackStorage().Contains("reward.bonus"));
    EXPECT_TRUE(bonus.IsGiven());
    EXPECT_TRUE(gems.IsGiven());

    // The balance stays above 100 through both changes; a second payment of the bonus would leave
    // 550 instead of 500.
    gold->Inventory.Increase(1);
    gold->Inventory.SetBalance(500);
    EXPECT_EQ(gold->Inventory.GetBalance(), 500);
    EXPECT_EQ(mission.StorageItem.Get(), 1);
    EXPECT_EQ(bonus.StorageItem.Get(), 1);

    EXPECT_FALSE(mission.IsAvailable());
    warnings.clear();
    // A completed mission refuses: Complete logs a warning and the stored count stays at 1.
    mission.Complete();
    EXPECT_EQ(warnings, std::vector<std::string>{"`saver` mission is not available"});
    EXPECT_EQ(mission.StorageItem.Get(), 1);
}

TEST_F(MissionRewardTest, CompleteOpensTheGateWithoutTheCondition) {
    auto& bonus = GoldReward("bonus", 5);
    auto& mission = LevelUpManager::Create<CurrencyBalanceMission>("saver", std::vector<Reward*>{&bonus}, *gold, 100);
    EXPECT_FALSE(mission.IsReadyToComplete());
    // Gold is still 0 here, so the 5 afterwards can come only from the reward.
    mission.Complete();
    EXPECT_TRUE(mission.IsCompleted());
    EXPECT_EQ(gold->Inventory.GetBalance(), 5);

    auto& box = LevelUpManager::Create<Container>("box");
    auto& done = LevelUpManager::Create<ContainerCompletionMission>("box-done", std::vector<Reward*>{}, box);
    box.SetCompleted(false);
    EXPECT_FALSE(done.IsCompleted());
    done.ForceComplete();
    EXPECT_TRUE(done.IsCompleted());
}

TEST_F(MissionRewardTest, RecordMissionCountsOnlyWhileItsLevelRuns) {
    auto& higher = LevelUpManager::Create<ScoreTemplate>(ScoreType::HigherIsBetter, 0.0f);
    Score& points = higher.Clone("points");
    auto& prize = GoldReward("prize", 10);
    auto& mission = LevelUpManager::Create<RecordMission>("hundred", std::vector<Reward*>{&prize}, points, 100.0f);
    EXPECT_FALSE(mission.IsSubscribedToEvents());

    // No level holds this mission, so nothing subscribes it. Set changes the current value, which
    // is enough for readiness; Save makes it a record, and the gate is open after that.
    points.Set(120);
    EXPECT_TRUE(mission.IsReadyToComplete());
    points.Save();
    EXPECT_TRUE(mission.Gate().IsOpen()) << "the gate watches the score from the start";
    EXPECT_FALSE(mission.IsCompleted()) << "but nobody was listening for the mission";
    EXPECT_EQ(gold->Inventory.GetBalance(), 0);
}

TEST_F(MissionRewardTest, RewardsAreGivenOnceEach) {
    auto& coins = GoldReward("coins", 7);
    coins.Give();
    coins.Give();
    EXPECT_EQ(gold->Inventory.GetBalance(), 7);
    EXPECT_TRUE(coins.IsGiven());
    EXPECT_EQ(warnings, std::vector<std::string>{"Reward `coins` can not be given"});
}

TEST_F(MissionRewardTest, RandomRewardPicksOneThatCanStillBeGiven) {
    auto& a = GoldReward("a", 1);
    auto& b = GoldReward("b", 10);
    auto& c = GoldReward("c", 100);
    a.Give();
    auto& lucky = LevelUpManager::Create<RandomReward>("lucky", std::vector<Reward*>{&a, &b, &c});
    lucky.Give();
    EXPECT_TRUE(lucky.IsGiven());
    EXPECT_NE(b.IsGiven(), c.IsGiven()) << "exactly one of the two left";
    // The amounts 1, 10 and 100 let the balance tell what was paid: 1 + 10 = 11 or 1 + 100 = 101,
    // since `a` is out of the choice.
    const int balance = gold->Inventory.GetBalance();
    EXPECT_TRUE(balance == 11 || balance == 101) << balance;

    // Every sub-reward already given: nothing is given and the random reward is not counted.
    b.StorageItem.Set(1).Save();
    c.StorageItem.Set(1).Save();
    auto& empty = LevelUpManager::Create<RandomReward>("empty", std::vector<Reward*>{&a, &b, &c});
    warnings.clear();
    empty.Give();
    EXPECT_FALSE(empty.IsGiven());
    EXPECT_EQ(gold->Inventory.GetBalance(), balance);
    // Each sub-reward refuses once, in list order, while the random reward itself logs nothing.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Reward `a` can not be given", "Reward `b` can not be given",
                                                  "Reward `c` can not be given"}));
}

TEST_F(MissionRewardTest, RandomRewardUsesTheEnginesSeed) {
    std::vector<int> picks;
    for (int run = 0; run < 2; ++run) {
        // The engine is not named again: being made is enough for the rewards to draw from it.
        // Making it anew with the same seed for each run starts the same series of picks again.
        engine::Engine e(engine::EngineOptions{.manualClock = true, .pollHttp = false, .seed = 42});
        for (int i = 0; i < 8; ++i) {
            // Names such as "r1-3-2" occur once over both runs, because a name used before would
            // read as already given and drop out of the choice.
            const std::string tag = std::to_string(run) + "-" + std::to_string(i);
            std::vector<Reward*> subs;
            // The amounts 1, 2, 4 and 8 make the gain identify the pick: a gain of 4 is the reward
            // with k = 2.
            for (int k = 0; k < 4; ++k) subs.push_back(&GoldReward("r" + tag + "-" + std::to_string(k), 1 << k));
            const int before = gold->Inventory.GetBalance();
            LevelUpManager::Create<RandomReward>("pick" + tag, subs).Give();
            picks.push_back(gold->Inventory.GetBalance() - before);
        }
    }
    EXPECT_TRUE(std::equal(picks.begin(), picks.begin() + 8, picks.begin() + 8)) << "same seed, same picks";
}

TEST_F(MissionRewardTest, SequenceRewardGivesTheFirstNotYetGiven) {
    struct Case {
        std::vector<int> alreadyGiven;  // indexes of sub-rewards given before
        int expectedGold;               // what the sequence's one Give adds
    };
    const std::vector<Case> cases = {
        {{}, 1},          // the first
        {{0}, 10},        // the next one in order
        {{1}, 1},         // the first not given, even after a later one
        {{0, 1, 2}, 0},   // all given: the last is asked again and refuses
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string tag = std::to_string(n++);
        std::vector<Reward*> subs{&GoldReward("s1-" + tag, 1), &GoldReward("s2-" + tag, 10),
                                  &GoldReward("s3-" + tag, 100)};
        // Only the stored count is set, so these rewards add no gold. The tag in the names keeps
        // one case's marks out of the next.
        for (int i : c.alreadyGiven) subs[static_cast<std::size_t>(i)]->StorageItem.Set(1).Save();
        auto& seq = LevelUpManager::Create<SequenceReward>("seq-" + tag, subs, true);
        EXPECT_TRUE(seq.FinalRewardIsRepeatable());
        // Gold carries over from case to case, so only the difference is compared.
        const int before = gold->Inventory.GetBalance();
        seq.Give();
        EXPECT_EQ(gold->Inventory.GetBalance() - before, c.expectedGold) << tag;
        // The sequence counts as given even in the last case, where nothing is paid.
        EXPECT_TRUE(seq.IsGiven()) << tag;
        EXPECT_EQ(subs[2]->StorageItem.Get(), c.alreadyGiven.size() == 3 ? 1 : 0) << tag << ": the last is given once";
    }

    std::vector<Reward*> subs{&GoldReward("x1", 1), &GoldReward("x2", 10), &GoldReward("x3", 100)};
    auto& seq = LevelUpManager::Create<SequenceReward>("seq", subs);
    seq.Give();
    warnings.clear();
    // Two sub-rewards are still to be given, but this sequence can be given just once, so it
    // refuses under its own name and "x2" stays untouched.
    seq.Give();
    EXPECT_EQ(warnings, std::vector<std::string>{"Reward `seq` can not be given"});
    EXPECT_FALSE(subs[1]->IsGiven());
}
