// Prices, buying, and the order in which a purchase is announced.
#include <functional>
#include <memory>

#include "support/Subscriptions.h"
#include "modules/store/Category.h"
#include "modules/store/EconomyFixture.h"
#include "modules/store/Events.h"
#include "modules/store/ItemMarketPrice.h"
#include "modules/store/ItemVirtualPrice.h"
#include "modules/store/SingleUseVG.h"
#include "modules/store/TransactionsManager.h"
#include "modules/store/VirtualCurrency.h"
#include "modules/store/VirtualCurrencyPack.h"

using namespace Tovaro::Store;

// Runs store purchases on items created through StoreManager and checks three kinds of evidence:
// balances, the exact text of warnings, and the order of listener calls. SetUp makes two
// currencies and a sword without a price, and each test adds the prices and balances it needs
// before it buys. RecordAll hangs a listener on the global, per-item and category events, and they
// all append to one list, so their relative order can be compared. Purchases paid in currency
// complete inside Buy, while a market purchase completes only when its price's OnConsume is
// invoked.
class PurchaseTest : public EconomyTest {
protected:
    testutil::Subscriptions subs;
    void SetUp() override {
        EconomyTest::SetUp();
        // Create returns a reference whose address is kept here, so the tests rely on these
        // objects staying where they are when later Create calls add more items.
        gold = &StoreManager::Create<VirtualCurrency>("gold");
        diamonds = &StoreManager::Create<VirtualCurrency>("diamonds");
        sword = &StoreManager::Create<SingleUseVG>("sword");
    }

    // Records every listener of every level, in call order.
    void RecordAll(Category* category) {
        // The second argument is the change, not the new balance: paying 50 out of 60 is recorded
        // as -50, not 10.
        subs += Events::OnBalanceChanged.Add([this](InventoryItem& i, int32_t a) {
            calls.push_back("balance:" + i.GetName() + ":" + std::to_string(a));
        });
        subs += Events::OnItemPurchased.Add([this](PurchaseableVirtualItem& i) { calls.push_back("purchased:" + i.Name); });
        // Only items that exist at this moment get their own listeners, so a test has to create
        // everything it wants recorded before it calls RecordAll.
        for (InventoryItem* inv : StoreManager::GetInventoryItems())
            subs += inv->OnBalanceChanged.Add([this](InventoryItem& i, int32_t a) {
                calls.push_back("own-balance:" + i.GetName() + ":" + std::to_string(a));
            });
        for (PurchaseableVirtualItem* item : StoreManager::GetPurchaseableVirtualItems())
            subs += item->OnItemPurchased.Add([this](PurchaseableVirtualItem& i) { calls.push_back("own-purchased:" + i.Name); });
        // A test without a category may pass null; the global and per-item listeners are then the
        // only ones.
        if (category != nullptr)
            subs += category->OnItemPurchased.Add([this](PurchaseableVirtualItem& i) {
                calls.push_back("category-purchased:" + i.Name);
            });
    }

    VirtualCurrency* gold = nullptr;
    VirtualCurrency* diamonds = nullptr;
    SingleUseVG* sword = nullptr;
    std::vector<std::string> calls;
};

TEST_F(PurchaseTest, VirtualPricePurchaseAnnouncesPaymentThenItemThenPurchase) {
    auto& weapons = StoreManager::Create<Category>("Weapons", EquipModeType::Manual);
    sword->SetCategory(&weapons).AddPrice(*gold, 50);
    // Set before RecordAll, so whatever this top-up raises stays out of the recorded calls.
    gold->Inventory.SetBalance(60);
    RecordAll(&weapons);

    sword->Buy();

    // The whole list is compared, so an extra, missing or swapped call fails. Within each step the
    // global listener comes before the item's own, and the category hears last. Both balances have
    // changed by the time the purchase is announced.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "balance:gold:-50", "own-balance:gold:-50",       // the payment
                         "balance:sword:1", "own-balance:sword:1",         // the item
                         "purchased:sword", "own-purchased:sword", "category-purchased:sword",
                     }));
    EXPECT_EQ(gold->Inventory.GetBalance(), 10);
    EXPECT_EQ(sword->Inventory.GetBalance(), 1);
    // A completion left on the price would run again at the next consume and give a second sword
    // for one payment.
    EXPECT_FALSE(sword->GetVitualCurrencyItemPrice()->OnConsume.HasHandlers()) << "completion taken off";
}

TEST_F(PurchaseTest, ExactBalancePaysAndFreeItemsAreGivenAtOnce) {
    // Price and balance are both 10, the boundary case: a balance equal to the price must be
    // enough, and 10 - 10 leaves exactly 0.
    sword->AddPrice(*gold, 10);
    gold->Inventory.SetBalance(10);
    sword->Buy();
    EXPECT_EQ(gold->Inventory.GetBalance(), 0);
    EXPECT_EQ(sword->Inventory.GetBalance(), 1);

    // No price is added, so there is nothing to pay and buying by name gives the item straight
    // away.
    auto& free = StoreManager::Create<SingleUseVG>("free");
    EXPECT_TRUE(free.CanBuy());
    TransactionsManager::Buy("free");
    EXPECT_EQ(free.Inventory.GetBalance(), 1);
    TransactionsManager::Buy("no-such-item");  // nothing happens, nothing breaks
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PurchaseTest, TwoPricesDependOnTheConnection) {
    // Until a connection type is set, one payable price is enough. Gold falls short (40 of 50) and
    // diamonds just suffice (3 of 3), so CanBuy() holds, yet Buy() without a chosen price still
    // refuses because it will not pick one itself.
    sword->AddPrice(*gold, 50).AddPrice(*diamonds, 3);
    gold->Inventory.SetBalance(40);
    diamonds->Inventory.SetBalance(3);

    EXPECT_TRUE(sword->CanBuy());
    EXPECT_TRUE(sword->CanBuy(*diamonds));
    EXPECT_FALSE(sword->CanBuy(*gold));
    sword->Buy();
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "`sword` is purchasable with 2 price option, but you have not selected the one you wish "
                            "to buy with"});
    EXPECT_EQ(sword->Inventory.GetBalance(), 0);

    sword->Buy(*diamonds);
    EXPECT_EQ(diamonds->Inventory.GetBalance(), 0);
    EXPECT_EQ(gold->Inventory.GetBalance(), 40);
    EXPECT_EQ(sword->Inventory.GetBalance(), 1);

    // Puts back the 3 diamonds just spent, so that gold alone, 40 against 50, makes the And check
    // fail.
    diamonds->Inventory.SetBalance(3);
    sword->SetPricesConnectionType(PricesConnectionType::And);
    EXPECT_FALSE(sword->CanBuy());
    // The list still holds the earlier warning, and the next comparison covers the whole list.
    warnings.clear();
    sword->Buy();
    EXPECT_EQ(warnings, std::vector<std::string>{"Cann't Buy sword"});
    EXPECT_EQ(sword->Inventory.GetBalance(), 1);
}

TEST_F(PurchaseTest, RefusedOperationsWarnAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(PurchaseableVirtualItem&)> op;
        std::string warning;
    };
    // Each case provokes one refusal on a fresh item and gives the full warning expected, with the
    // item's name in it.
    const std::vector<Case> cases = {
        {"second price in a currency",
         [this](PurchaseableVirtualItem& i) { i.AddPrice(*gold, 5).AddPrice(*gold, 7); },
         "`VirtualPrice.gold` price is already added to PurchaseableVirtualItem.`item` prices"},
        {"second market price", [](PurchaseableVirtualItem& i) { i.AddPrice("p1", 1.0f).AddPrice("p2", 2.0f); },
         "PurchaseableVirtualItem.`item` already have Market price"},
        {"market price under a taken name",
         [](PurchaseableVirtualItem& i) { i.AddPrice("p1", 1.0f).AddPrice("p1", 1.0f); },
         "`MarketPrice.p1` price is already added to PurchaseableVirtualItem.`item` prices"},
        {"buy by a type it has not", [this](PurchaseableVirtualItem& i) {
             i.AddPrice(*gold, 5);
             i.Buy(TransactionType::Market);
         },
         "Tried to buy `item` with Market which is not available"},
        {"buy by a type it has twice", [this](PurchaseableVirtualItem& i) {
             // Both prices are of the same type, so the type alone does not say which currency to
             // take, and nothing is charged.
             i.AddPrice(*gold, 5).AddPrice(*diamonds, 1);
             i.Buy(TransactionType::VirtualCurrency);
         },
         "`item` is purchasable with 2 option of type `VirtualCurrency`, you must buy items using Currencies in "
         "this case"},
        {"buy with an unlisted currency", [this](PurchaseableVirtualItem& i) { i.Buy(*gold); },
         "Tried to buy with currency (gold) that is not listed at item"},
    };
    // 100 of each would cover any price in the table, so an unchanged balance shows a refusal and
    // not a lack of funds.
    gold->Inventory.SetBalance(100);
    diamonds->Inventory.SetBalance(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round uses the same name, and the expected warnings need an item with no prices
        // yet. A gold price left from the first case would add a duplicate warning to the fourth.
        auto& item = StoreManager::Create<SingleUseVG>("item");
        warnings.clear();
        c.op(item);
        EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        EXPECT_EQ(gold->Inventory.GetBalance(), 100);
        EXPECT_EQ(diamonds->Inventory.GetBalance(), 100);
        EXPECT_LE(item.GetPricesList().size(), 2u);
    }
    // A refused AddPrice answers none, the accepted one the item.
    auto& other = StoreManager::Create<SingleUseVG>("other");
    EXPECT_EQ(other.AddPrice(std::make_unique<ItemVirtualPrice>(*gold, 1)), &other);
    // Only the amount differs, 2 against 1, so the currency alone makes a price a duplicate.
    EXPECT_EQ(other.AddPrice(std::make_unique<ItemVirtualPrice>(*gold, 2)), nullptr);
}

TEST_F(PurchaseTest, UnpayablePriceIsSilentAndBuysNothing) {
    sword->AddPrice(*gold, 50);
    gold->Inventory.SetBalance(49);
    // The reference points into the sword's own price list, so it must not be used after that list
    // is reset.
    ItemPrice& price = *sword->GetPricesList().front();
    // One coin short, 49 of 50. Buying with a given price says nothing when it cannot be paid,
    // unlike the plain Buy(), which warns.
    sword->Buy(price);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(gold->Inventory.GetBalance(), 49);
    EXPECT_EQ(sword->Inventory.GetBalance(), 0);
}

TEST_F(PurchaseTest, MarketPricesJoinTheMarketListOnce) {
    auto& pack = StoreManager::Create<VirtualCurrencyPack>("gold2", *gold, 100);
    pack.AddPrice(10.0f);
    // Emptying the list lets a second market price be accepted, but the pack is already among the
    // market items and must not be listed twice.
    pack.ResetPricesList();
    pack.AddPrice(12.0f);
    EXPECT_EQ(StoreManager::GetMarketPurchasableItems(), std::vector<PurchaseableVirtualItem*>{&pack});
    ASSERT_NE(pack.GetMarketItemPrice(), nullptr);
    // No product name was passed to AddPrice, so the price takes the item's name, and GetPrice
    // finds it by that name without the MarketPrice prefix.
    EXPECT_EQ(pack.GetMarketItemPrice()->Name, "gold2");
    EXPECT_EQ(pack.GetMarketItemPrice()->ToString(), "MarketPrice.gold2");
    EXPECT_EQ(pack.GetPrice("gold2"), pack.GetMarketItemPrice());
}

TEST_F(PurchaseTest, PackPaidTwiceAfterAnAbandonedAttemptCompletesOnce) {
    auto& pack = StoreManager::Create<VirtualCurrencyPack>("gold2", *gold, 100);
    pack.AddPrice(10.0f);
    ItemMarketPrice& price = *pack.GetMarketItemPrice();
    // No purchaser is active, so each buy only registers the completion and fails.
    pack.Buy();
    pack.Buy();
    // The second attempt must not add another completion beside the first: with two registered,
    // one late success would credit 200 gold instead of 100.
    EXPECT_EQ(price.OnConsume.Count(), 1u);
    price.InvokeOnConsume();  // the store's late success
    EXPECT_EQ(gold->Inventory.GetBalance(), 100);
    EXPECT_EQ(pack.Inventory.GetBalance(), 0) << "a pack adds to its currency, not to itself";
    price.InvokeOnConsume();  // nothing is registered any more
    // The first consume removed the completion, so a repeated success leaves the balance at 100.
    EXPECT_EQ(gold->Inventory.GetBalance(), 100);
}
