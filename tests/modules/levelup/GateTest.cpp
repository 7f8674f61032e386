// Gates: each kind's opening condition, the order of the opened notifications, opening by
// hand, lists of gates, and gates that are already open when made.
#include <vector>

#include "support/Subscriptions.h"
#include "modules/levelup/Container.h"
#include "modules/levelup/ContainerCompletionGate.h"
#include "modules/levelup/CurrencyBalanceGate.h"
#include "modules/levelup/GatesList.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/ProgressFixture.h"
#include "modules/levelup/PurchasableGate.h"
#include "modules/levelup/RecordGate.h"
#include "modules/levelup/Score.h"
#include "modules/levelup/ScheduleGate.h"
#include "modules/levelup/ScoreTemplate.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/store/SingleUseVG.h"
#include "modules/store/VirtualCurrency.h"

using namespace Tovaro::LevelUp;
using Tovaro::Store::StoreManager;
using Tovaro::Store::VirtualCurrency;

class GateTest : public ProgressTest {
protected:
    testutil::Subscriptions subs;
    // Records the store-wide and the gate's own opened notifications, in call order.
    void Watch(Gate& gate) {
        // The first handler hears every gate that opens, the second just the one passed in. A test
        // with several gates therefore sees opened entries for all of them but own-opened for the
        // watched one.
        subs += LevelUpEvents::OnGateOpened.Add([this](Gate& g) { calls.push_back("opened:" + g.GetName()); });
        subs += gate.OnGateOpened.Add([this](Gate& g) { calls.push_back("own-opened:" + g.GetName()); });
    }
    static ScheduleGate& Manual(const std::string& name) {
        // A schedule without a time window, so the gate opens when Open is called and does not
        // depend on the clock.
        return LevelUpManager::Create<ScheduleGate>(name, Schedule::AnyTimeOnce());
    }
    std::vector<std::string> calls;
};

TEST_F(GateTest, RecordGateOpensOnANewRecordThatIsEnough) {
    struct Case {
        ScoreType type;
        float storedRecord;
        float newRecord;
        bool opens;
    };
    // The mark is 100 throughout. The rows lie on either side of it and on it, which counts as
    // enough. 150 against a stored 200 beats the old lower-is-better record but still misses the
    // mark, so the gate stays shut.
    const std::vector<Case> cases = {
        {ScoreType::HigherIsBetter, 0, 99, false},
        {ScoreType::HigherIsBetter, 0, 100, true},
        {ScoreType::HigherIsBetter, 0, 150, true},
        {ScoreType::LowerIsBetter, 200, 150, false},
        {ScoreType::LowerIsBetter, 200, 100, true},
        {ScoreType::LowerIsBetter, 200, 40, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A name for each case keeps the storage keys apart, so a gate opened in one row is not
        // found open in the next.
        const std::string name = "case" + std::to_string(n++);
        auto& tmpl = LevelUpManager::Create<ScoreTemplate>(c.type, 0.0f);
        Score& score = tmpl.Clone(name);
        // The old record is stored before the gate is made, so it is the later Save that brings
        // the new record.
        score.StorageItem.Set(c.storedRecord).Save();
        auto& gate = LevelUpManager::Create<RecordGate>(name, score, 100.0f);
        score.Set(c.newRecord);
        // Readiness already follows the score that has been set but not saved; whether the gate is
        // open is checked after Save.
        EXPECT_EQ(gate.IsReadyToOpen(), c.opens) << name;
        score.Save();
        EXPECT_EQ(gate.IsOpen(), c.opens) << name;
        EXPECT_EQ(Store().GetInt("gate." + name), c.opens ? 1 : 0) << name;
    }
}

TEST_F(GateTest, BalanceGateOpensWhenAnyChangeLeavesEnough) {
    auto& gold = StoreManager::Create<VirtualCurrency>("gold");
    // Set before the gate exists, so the gate does not see this change. The next one brings 45,
    // still short of 50.
    gold.Inventory.SetBalance(40);
    auto& gate = LevelUpManager::Create<CurrencyBalanceGate>("rich", gold, 50);
    Watch(gate);
    gold.Inventory.Increase(5);
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_FALSE(gate.IsReadyToOpen());

    gold.Inventory.Increase(15);  // 60
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_EQ(calls, (std::vector<std::string>{"opened:rich", "own-opened:rich"}));
    // The opening is also entered in the stack storage under the same key as the saved flag.
    EXPECT_TRUE(Tovaro::Storage::StorageItemsManager::BoolStackStorage().Contains("gate.rich"));
    EXPECT_FALSE(gold.Inventory.OnBalanceChanged.HasHandlers()) << "an open gate stops watching";

    gold.Inventory.Increase(100);
    EXPECT_EQ(calls.size(), 2u) << "opens once";

    // A spend can open a gate too, while the balance still meets the mark.
    auto& gem = LevelUpManager::Create<CurrencyBalanceGate>("keeps-50", gold, 50);
    // Creating a gate does not test its condition. The balance is 160 here, yet the gate waits for
    // the next change.
    EXPECT_FALSE(gem.IsOpen()) << "made while the condition holds, but nothing changed yet";
    // 160 - 10 leaves 150, still above 50. The gate looks at the resulting balance, not at the
    // direction of the change.
    gold.Inventory.Decrease(10);
    EXPECT_TRUE(gem.IsOpen());
}

TEST_F(GateTest, OpenByHandIgnoresTheConditionButNotAnOpenGate) {
    auto& gold = StoreManager::Create<VirtualCurrency>("gold");
    auto& gate = LevelUpManager::Create<CurrencyBalanceGate>("rich", gold, 50);
    Watch(gate);
    EXPECT_TRUE(gate.CanOpen());
    // The balance is zero, so the mark is not met, and still Open succeeds: for this kind of gate
    // the condition only drives automatic opening.
    gate.Open();
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_FALSE(gate.IsReadyToOpen()) << "the condition itself still does not hold";
    EXPECT_FALSE(gate.CanOpen());
    gate.Open();
    // Neither another Open nor ForceOpen may announce an open gate again, so the log keeps its two
    // entries.
    gate.ForceOpen();
    EXPECT_EQ(calls, (std::vector<std::string>{"opened:rich", "own-opened:rich"}));
}

TEST_F(GateTest, PurchasableGateOpensWhenThePurchaseCompletes) {
    auto& gold = StoreManager::Create<VirtualCurrency>("gold");
    auto& key = StoreManager::Create<Tovaro::Store::SingleUseVG>("key");
    key.AddPrice(gold, 30);
    auto& gate = LevelUpManager::Create<PurchasableGate>("door", key);
    // 20 is less than the price of 30, so the first purchase must change nothing.
    gold.Inventory.SetBalance(20);
    gate.Purchase();
    EXPECT_FALSE(gate.IsOpen()) << "too poor: nothing bought";
    gold.Inventory.SetBalance(50);
    gate.Purchase();
    EXPECT_TRUE(gate.IsOpen());
    // 50 - 30 = 20, so the price was taken once, and the player also keeps the key that was
    // bought.
    EXPECT_EQ(gold.Inventory.GetBalance(), 20);
    EXPECT_EQ(key.Inventory.GetBalance(), 1);
}

TEST_F(GateTest, ContainerGateOpensOnlyOnASuccessfulCompletion) {
    auto& box = LevelUpManager::Create<Container>("box");
    auto& gate = LevelUpManager::Create<ContainerCompletionGate>("after-box", box);
    // An unsuccessful completion must not use up the gate's subscription, because the success that
    // follows has to open it.
    box.SetCompleted(false);
    EXPECT_FALSE(gate.IsOpen());
    box.SetCompleted(true);
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_FALSE(box.OnContainerCompleted.HasHandlers());
}

TEST_F(GateTest, ScheduleGateOpensOnlyWhileItsScheduleAllows) {
    auto& once = Manual("once");
    once.Open();
    EXPECT_TRUE(once.IsOpen());
    EXPECT_FALSE(once.CanOpen()) << "an open gate counts as its one activation";

    // Closed outside its window: evenings only.
    auto& evening = LevelUpManager::Create<ScheduleGate>(
        "evening", Schedule({2025, 1, 1, 18, 0, 0}, {2025, 1, 1, 22, 59, 0}, Schedule::Recurrence::EVERY_DAY, 1));
    SetNow({2025, 6, 1, 9, 0, 0});
    // At 9:00 the schedule refuses. Unlike the balance gate, a schedule gate applies its condition
    // to Open as well.
    evening.Open();
    EXPECT_FALSE(evening.IsOpen());
    SetNow({2025, 6, 1, 19, 30, 0});
    // 19:30 lies inside the window from 18:00 to 22:59. The refused attempt in the morning did not
    // count as an activation, or this one would fail.
    evening.Open();
    EXPECT_TRUE(evening.IsOpen());
}

TEST_F(GateTest, ListsOpenWhenAllOrAnySubGateIsOpen) {
    auto& a = Manual("a");
    auto& b = Manual("b");
    // The lists subscribe to their sub-gates when made, so both must exist before a is opened.
    auto& both = LevelUpManager::Create<GatesListAND>("both", std::vector<Gate*>{&a, &b});
    auto& either = LevelUpManager::Create<GatesListOR>("either", std::vector<Gate*>{&a, &b});
    Watch(both);
    a.Open();
    // One open sub-gate is enough for the OR list, which opens while a is still announcing itself,
    // hence its place right after a in the log.
    EXPECT_TRUE(either.IsOpen());
    EXPECT_FALSE(both.IsOpen());
    b.Open();
    EXPECT_TRUE(both.IsOpen());
    // When b opens, the OR list is already open and stays silent. The AND list follows b, and as
    // the watched gate it adds an entry of its own.
    EXPECT_EQ(calls, (std::vector<std::string>{"opened:a", "opened:either", "opened:b", "opened:both",
                                               "own-opened:both"}));
    EXPECT_FALSE(a.OnGateOpened.HasHandlers()) << "both lists stopped watching";
}

TEST_F(GateTest, AGateStoredOpenIsOpenAndWatchesNothing) {
    auto& gold = StoreManager::Create<VirtualCurrency>("gold");
    auto& box = LevelUpManager::Create<Container>("box");
    auto& a = Manual("a");
    // The flags are written before the gates are made, since a gate that finds itself stored as
    // open does not subscribe at all.
    for (const char* key : {"gate.rich", "gate.after-box", "gate.both"}) Store().SetInt(key, 1);
    auto& rich = LevelUpManager::Create<CurrencyBalanceGate>("rich", gold, 50);
    auto& after = LevelUpManager::Create<ContainerCompletionGate>("after-box", box);
    // Its sub-gate a is still closed, so the list can only be open because of the stored flag; the
    // condition is not worked out again.
    auto& both = LevelUpManager::Create<GatesListAND>("both", std::vector<Gate*>{&a});
    EXPECT_TRUE(rich.IsOpen() && after.IsOpen() && both.IsOpen());
    EXPECT_FALSE(gold.Inventory.OnBalanceChanged.HasHandlers());
    EXPECT_FALSE(box.OnContainerCompleted.HasHandlers());
    EXPECT_FALSE(a.OnGateOpened.HasHandlers());
    Watch(rich);
    // 100 would meet the mark of 50, so a gate still watching would announce itself here.
    gold.Inventory.SetBalance(100);
    EXPECT_TRUE(calls.empty());
}
