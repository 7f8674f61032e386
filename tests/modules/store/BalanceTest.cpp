// Balances, currencies and their change notifications.
#include <functional>
#include <limits>

#include "support/Subscriptions.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/store/EconomyFixture.h"
#include "modules/store/Events.h"
#include "modules/store/SingleUseVG.h"
#include "modules/store/VirtualCurrenciesManager.h"
#include "modules/store/VirtualCurrency.h"

using namespace Tovaro::Store;

using BalanceTest = EconomyTest;

TEST_F(BalanceTest, InitialValueIsGivenOnceToAFreshDevice) {
    testutil::Subscriptions subs;
    std::vector<int> changes;
    subs += Events::OnBalanceChanged.Add([&](InventoryItem&, int32_t amount) { changes.push_back(amount); });
    auto& gold = StoreManager::Create<VirtualCurrency>("gold", 25);
    EXPECT_EQ(gold.Inventory.GetBalance(), 25);
    EXPECT_TRUE(Store().HasKey("gold"));
    EXPECT_EQ(changes, std::vector<int>{25});
    EXPECT_TRUE(Tovaro::Storage::StorageItemsManager::IntStackStorage().Contains("gold"));
    EXPECT_EQ(VirtualCurrenciesManager::GetCurrency("gold"), &gold);

    // Saves 0 in place of 25. Whether the key is stored decides about the initial grant, not its
    // value, so the second Create() must leave 0 alone and raise no event.
    gold.Inventory.SetBalance(0);
    ResetCatalogue();
    Restart();
    changes.clear();
    // Listeners are run state like the catalogue, so the reset calls for a new subscription.
    subs += Events::OnBalanceChanged.Add([&](InventoryItem&, int32_t amount) { changes.push_back(amount); });
    auto& again = StoreManager::Create<VirtualCurrency>("gold", 25);
    EXPECT_EQ(again.Inventory.GetBalance(), 0) << "a stored 0 is the player's own balance";
    EXPECT_TRUE(changes.empty());
}

// With no initial value to give, Create() makes no balance change at all: reading the balance
// returns 0 without a key being stored.
TEST_F(BalanceTest, ZeroInitialValueWritesNothing) {
    testutil::Subscriptions subs;
    int changes = 0;
    subs += Events::OnBalanceChanged.Add([&](InventoryItem&, int32_t) { ++changes; });
    auto& diamonds = StoreManager::Create<VirtualCurrency>("diamonds");
    EXPECT_EQ(diamonds.Inventory.GetBalance(), 0);
    EXPECT_FALSE(Store().HasKey("diamonds"));
    EXPECT_EQ(changes, 0);
}

TEST_F(BalanceTest, RefusedChangesLeaveBalanceAndEventsAlone) {
    testutil::Subscriptions subs;
    struct Case {
        const char* what;
        int32_t start;
        std::function<void(InventoryItem&)> op;
        std::string warning;
    };
    // One above this is 2147483648, which does not fit in int32_t. The warning must show it
    // unwrapped, so the sum has to be formed in a wider type before the range check.
    const int32_t max = std::numeric_limits<int32_t>::max();
    const std::vector<Case> cases = {
        {"decrease below zero", 7, [](InventoryItem& i) { i.Decrease(10); },
         "Tried to set the balance to `-3` which is not allowed"},
        {"negative balance", 7, [](InventoryItem& i) { i.SetBalance(-1); },
         "Tried to set the balance to `-1` which is not allowed"},
        {"past the int range", max, [](InventoryItem& i) { i.Increase(1); },
         "Tried to set the balance to `2147483648` which is not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InventoryItem item("thing");
        // The cases share the stored key "thing", so each sets its own start balance first.
        // Warnings are cleared and listeners added after that, so that just the operation itself
        // is measured.
        item.SetBalance(c.start);
        warnings.clear();
        int changes = 0;
        subs += Events::OnBalanceChanged.Add([&](InventoryItem&, int32_t) { ++changes; });
        subs += item.OnBalanceChanged.Add([&](InventoryItem&, int32_t) { ++changes; });
        c.op(item);
        EXPECT_EQ(item.GetBalance(), c.start);
        EXPECT_EQ(Tovaro::Storage::IntStorageItem::Get("thing"), c.start);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        // The global list outlives this pass of the loop, while its listener holds a reference to
        // the local counter. Emptying it keeps the next case's SetBalance() from calling into a
        // dead variable.
        Events::OnBalanceChanged.Clear();
    }
}

TEST_F(BalanceTest, SettingTheSameBalanceStillSavesAndReportsZero) {
    testutil::Subscriptions subs;
    InventoryItem item("thing");
    item.SetBalance(4);
    std::vector<int> changes;
    subs += item.OnBalanceChanged.Add([&](InventoryItem&, int32_t amount) { changes.push_back(amount); });
    // Going from 4 to 4 still notifies, with amount 0, and Decrease(3) then goes from 4 to 1 and
    // reports -3. Listeners get the change, not the new balance, and must cope with zero.
    item.SetBalance(4);
    item.Decrease(3);
    EXPECT_EQ(changes, (std::vector<int>{0, -3}));
}

TEST_F(BalanceTest, TakeNeverTakesTheLastUnit) {
    auto& item = StoreManager::Create<SingleUseVG>("potion");
    // Take() works from two units up: 2 becomes 1, while 1 and 0 are refused and stay as they are.
    // The first element names the tuple type and the braced ones convert to it.
    for (auto [start, expectTaken, expectLeft] : {std::tuple{1, false, 1}, {2, true, 1}, {0, false, 0}}) {
        item.Inventory.SetBalance(start);
        EXPECT_EQ(item.Take(), expectTaken) << "from " << start;
        EXPECT_EQ(item.Inventory.GetBalance(), expectLeft) << "from " << start;
    }
}

TEST_F(BalanceTest, OwnListenersRunLastAndHearOnlyTheirItem) {
    testutil::Subscriptions subs;
    auto& gold = StoreManager::Create<VirtualCurrency>("gold");
    auto& diamonds = StoreManager::Create<VirtualCurrency>("diamonds");
    std::vector<std::string> calls;
    subs += Events::OnBalanceChanged.Add([&](InventoryItem& i, int32_t a) {
        calls.push_back("all:" + i.GetName() + ":" + std::to_string(a));
    });
    // A listener of gold that changes diamonds: gold's own list must not hear diamonds.
    subs += gold.Inventory.OnBalanceChanged.Add([&](InventoryItem& i, int32_t a) {
        calls.push_back("gold:" + i.GetName() + ":" + std::to_string(a));
        // This change happens inside gold's notification. The nested diamonds event goes to the
        // global listeners; were it to reach this listener too, each increase would set off
        // another.
        if (a > 0) diamonds.Inventory.Increase(2);
    });
    // The order depends on the list, not on the time of subscribing: this listener joins after
    // gold's own yet runs before it.
    subs += Events::OnBalanceChanged.Add([&](InventoryItem& i, int32_t a) {
        calls.push_back("all2:" + i.GetName() + ":" + std::to_string(a));
    });
    gold.Inventory.Increase(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"all:gold:5", "all2:gold:5", "gold:gold:5", "all:diamonds:2",
                                               "all2:diamonds:2"}));
    EXPECT_EQ(diamonds.Inventory.GetBalance(), 2);
}

TEST_F(BalanceTest, RegistriesFindObjectsByNameInOrder) {
    auto& a = StoreManager::Create<SingleUseVG>("a");
    auto& b = StoreManager::Create<SingleUseVG>("b");
    EXPECT_EQ(StoreManager::GetPurchaseableVirtualItem("b"), &b);
    EXPECT_EQ(StoreManager::GetPurchaseableVirtualItem("nope"), nullptr);
    EXPECT_EQ(StoreManager::GetInventoryItem("a"), &a.Inventory);
    EXPECT_EQ(a.Inventory.GetPurchaseableVirtualItem(), &a);
    EXPECT_EQ(StoreManager::GetPurchaseableVirtualItems(), (std::vector<PurchaseableVirtualItem*>{&a, &b}));
    // A later item of the same name takes over the name, in the same place.
    auto& a2 = StoreManager::Create<SingleUseVG>("a");
    EXPECT_EQ(StoreManager::GetPurchaseableVirtualItems(), (std::vector<PurchaseableVirtualItem*>{&a2, &b}));
}

// The catalogue and its listeners are run state: a second engine (a second run in the
// same process) starts with neither, and the first one's are back when it goes.
TEST_F(BalanceTest, EachRunHasItsOwnCatalogueAndListenersWithoutAReset) {
    testutil::Subscriptions subs;
    int heard = 0;
    subs += Events::OnBalanceChanged.Add([&](InventoryItem&, int32_t) { ++heard; });
    auto& gold = StoreManager::Create<VirtualCurrency>("gold", 25);
    ASSERT_EQ(heard, 1);
    {
        // While this engine lives it is the running one, and the store calls in the block use its
        // run state. Leaving the block destroys it and makes the first engine current again.
        engine::Engine second(engine::EngineOptions{.manualClock = true, .pollHttp = false, .seed = 1});
        EXPECT_EQ(StoreManager::GetInventoryItem("gold"), nullptr);
        EXPECT_EQ(Events::OnBalanceChanged.Count(), 0u);
        auto& other = StoreManager::Create<VirtualCurrency>("gems", 3);
        // Creating gems with 3 and adding 1 are two balance changes, so a shared listener list
        // would have taken heard from 1 to 3.
        other.Inventory.Increase(1);
        EXPECT_EQ(heard, 1) << "the first run's listener does not hear the second run";
    }
    EXPECT_EQ(StoreManager::GetInventoryItem("gold"), &gold.Inventory);
    EXPECT_EQ(StoreManager::GetInventoryItem("gems"), nullptr) << "the second run's catalogue went with it";
    gold.Inventory.Increase(1);
    EXPECT_EQ(heard, 2);
}
