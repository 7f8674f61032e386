// The in-app purchase adapter over the sandbox store.
#include <filesystem>
#include <fstream>

#include "support/Subscriptions.h"
#include "engine/Engine.h"
#include "modules/iap/DeliveredTransactions.h"
#include "modules/iap/StoreSandboxFixture.h"
#include "modules/store/ItemMarketPrice.h"

using namespace Tovaro;
using Tovaro::IAP::TovaroIAPurchaser;

using PurchaserTest = StoreSandboxTest;

TEST_F(PurchaserTest, StoreThatNeverAnswersFailsEveryPackAtOnce) {
    Start(R"({"initialize": {"result": "never"}})");
    // Start has already pumped ten seconds without an answer. Each Buy must therefore fail inside
    // its own call, and the exact list below also shows that no initialisation event, good or bad,
    // was raised.
    for (const char* name : {"gold2", "gold3", "gold4"}) Pack(name).Buy();
    EXPECT_EQ(events, (std::vector<std::string>{"failed:gold2:PurchasingUnavailable", "failed:gold3:PurchasingUnavailable",
                                                "failed:gold4:PurchasingUnavailable"}));
    EXPECT_EQ(gold->Inventory.GetBalance(), 40);
    // More store time must not turn the refused buys into late deliveries or second failures.
    Pump(5);
    EXPECT_EQ(events.size(), 3u) << "nothing arrives later either";
    EXPECT_EQ(gold->Inventory.GetBalance(), 40);
    for (const char* name : {"gold2", "gold3", "gold4"}) EXPECT_EQ(Pack(name).Inventory.GetBalance(), 0) << name;
}

// The store hands market buys to the receiver the in-app purchase module registered; with
// the purchaser gone the buy fails at once instead of waiting for an answer.
TEST_F(PurchaserTest, AMarketBuyWithoutAPurchaserFailsAtOnce) {
    Start("{}");
    ASSERT_NE(Store::StoreManager::GetMarketPurchases(), nullptr) << "registered when the purchaser was activated";
    // Drops the purchaser but leaves the registered receiver in place, so the buy still goes
    // through the receiver and finds nobody behind it.
    engine::RunningServices().Get<IAP::IAPState>().Purchaser.reset();
    events.clear();
    Pack("gold2").Buy();
    // The fixture writes none when the failure event carries a null product, which is the case
    // here, so listeners must be ready for a null pointer.
    EXPECT_EQ(events, std::vector<std::string>{"failed:none:PurchasingUnavailable"});
    EXPECT_EQ(gold->Inventory.GetBalance(), 40);
}

TEST_F(PurchaserTest, InitialisationFillsPricesFromTheStore) {
    auto& purchaser = Start(R"({"products": [
        {"id": "gold2", "price": 3.5, "currency": "SAR", "priceText": "3.50 ر.س", "title": "Gold", "description": "100 gold"},
        {"id": "gold3"}, {"id": "gold4"}]})",
                            false);
    EXPECT_FALSE(purchaser.IsInitialized()) << "answers come later, never inside the call";
    // An update of zero seconds passes no store time, so the answer must still be outstanding.
    store->Update(0);
    EXPECT_TRUE(events.empty());
    Pump(1);
    ASSERT_EQ(events, std::vector<std::string>{"initialized"});
    const Store::ItemMarketPrice& price = *Pack("gold2").GetMarketItemPrice();
    // The store's price replaces the 10 that the fixture gave this pack.
    EXPECT_FLOAT_EQ(price.Price, 3.5f);
    EXPECT_EQ(price.isoCurrencyCode, "SAR");
    EXPECT_EQ(price.localizedPriceString, "3.50 ر.س");
    EXPECT_EQ(price.localizedTitle, "Gold");
    EXPECT_EQ(price.localizedDescription, "100 gold");
    EXPECT_FLOAT_EQ(purchaser.GetProduct("gold2")->GetPrice(), 3.5f);
    // gold3 was listed with an id alone, so its text comes from the sandbox's default price.
    EXPECT_EQ(Pack("gold3").GetMarketItemPrice()->localizedPriceString, "0.99 USD");
}

TEST_F(PurchaserTest, InitialisationFailuresAreMapped) {
    struct Case {
        const char* settings;
        const char* expected;
    };
    // The first two cases name the failure outright. In the third the store answers, but it lists
    // none of the packs the purchaser defined, and that is reported as NoProductsAvailable.
    for (const Case& c : {Case{R"({"initialize": {"result": "AppNotKnown"}})", "init-failed:AppNotKnown"},
                          Case{R"({"initialize": {"result": "PurchasingUnavailable"}})", "init-failed:PurchasingUnavailable"},
                          Case{R"({"products": [{"id": "something-else"}]})", "init-failed:NoProductsAvailable"}}) {
        SCOPED_TRACE(c.settings);
        // The fixture's log grows across Start calls, so each case clears it to compare exactly
        // one event.
        events.clear();
        auto& purchaser = Start(c.settings);
        EXPECT_EQ(events, std::vector<std::string>{c.expected});
        EXPECT_FALSE(purchaser.IsInitialized());
    }
}

TEST_F(PurchaserTest, PackPurchaseAnnouncesSuccessBeforeTheGold) {
    // This local set hides the fixture's member of the same name, keeping these handlers apart
    // from the fixture's own event log.
    testutil::Subscriptions subs;
    Start("{}");
    std::vector<std::string> order;
    subs += TovaroIAPurchaser::OnItemPurchaseSucceeded.Add([&](IAP::TovaroIAPProduct& p) {
        // The balance is read inside the handler to prove the order: it must still be 40 here,
        // with the 100 gold added afterwards.
        order.push_back("succeeded:" + p.Name + " gold=" + std::to_string(gold->Inventory.GetBalance()));
    });
    subs += Store::Events::OnBalanceChanged.Add([&](Store::InventoryItem& i, int32_t a) {
        order.push_back("balance:" + i.GetName() + ":" + std::to_string(a));
    });
    subs += gold->Inventory.OnBalanceChanged.Add([&](Store::InventoryItem&, int32_t) { order.push_back("own-balance:gold"); });
    subs += Store::Events::OnItemPurchased.Add([&](Store::PurchaseableVirtualItem& i) { order.push_back("purchased:" + i.Name); });
    subs += Pack("gold2").OnItemPurchased.Add([&](Store::PurchaseableVirtualItem&) { order.push_back("own-purchased:gold2"); });
    subs += packs->OnItemPurchased.Add([&](Store::PurchaseableVirtualItem&) { order.push_back("category-purchased:gold2"); });

    std::vector<std::string> asked;
    // The hook stands in for the player's confirmation dialog: it notes which product was asked
    // about and approves it through the callback.
    store->SetConfirmHook([&](const platform::StoreProduct& p, platform::sandbox::SandboxStore::Answer answer) {
        asked.push_back(p.definition.id);
        answer(platform::sandbox::PurchaseDecision::Approve);
    });

    Pack("gold2").Buy();
    // Buy only opens the purchase. Success, balance and purchased events wait for store updates,
    // so the log must be empty at this point.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(store->IsPurchaseInFlight()) << "the pack is paid in real money, at the store";
    Pump(2);
    EXPECT_EQ(asked, std::vector<std::string>{"gold2"});
    // Success is announced first, then the balance change, then the purchase itself, and within
    // each group the store-wide event comes before the item's own. The category hears of it last.
    EXPECT_EQ(order, (std::vector<std::string>{"succeeded:gold2 gold=40", "balance:gold:100", "own-balance:gold",
                                               "purchased:gold2", "own-purchased:gold2", "category-purchased:gold2"}));
    EXPECT_EQ(gold->Inventory.GetBalance(), 140);
    // A pack is not kept as an item: buying it turns straight into gold, 40 + 100 = 140, and its
    // own balance stays at zero.
    EXPECT_EQ(Pack("gold2").Inventory.GetBalance(), 0);
    // Once the purchase is finished nothing may still listen on the price, or a later purchase
    // could be handled twice.
    EXPECT_FALSE(Pack("gold2").GetMarketItemPrice()->OnConsume.HasHandlers());
}

TEST_F(PurchaserTest, DeclinedThenApprovedAddsThePackOnce) {
    Start("{}");
    std::vector<platform::sandbox::PurchaseDecision> decisions = {platform::sandbox::PurchaseDecision::Decline,
                                                                  platform::sandbox::PurchaseDecision::Approve};
    std::size_t asked = 0;
    store->SetConfirmHook([&](const platform::StoreProduct&, platform::sandbox::SandboxStore::Answer answer) {
        // at() throws if the store asks a third time, so an unexpected extra confirmation cannot
        // pass unnoticed.
        answer(decisions.at(asked++));
    });
    Pack("gold3").Buy();
    Pump(2);
    EXPECT_EQ(events.back(), "failed:gold3:PaymentDeclined");
    EXPECT_EQ(gold->Inventory.GetBalance(), 40);
    // The declined attempt must have been closed, or this second Buy would be refused as already
    // pending.
    Pack("gold3").Buy();
    Pump(2);
    EXPECT_EQ(events.back(), "succeeded:gold3");
    // 40 + 500, paid once although the pack was asked for twice.
    EXPECT_EQ(gold->Inventory.GetBalance(), 540);
    EXPECT_EQ(asked, 2u);
}

TEST_F(PurchaserTest, StoreFailureReasonsReachListenersMapped) {
    struct Case {
        const char* storeReason;
        const char* expected;
    };
    // Seven reasons reach listeners under the same name; DuplicateTransaction is the one that
    // changes, arriving as Unknown. A reason added to the mapping needs a row here.
    const Case cases[] = {
        {"PurchasingUnavailable", "PurchasingUnavailable"}, {"ExistingPurchasePending", "ExistingPurchasePending"},
        {"ProductUnavailable", "ProductUnavailable"},       {"SignatureInvalid", "SignatureInvalid"},
        {"UserCancelled", "UserCancelled"},                 {"PaymentDeclined", "PaymentDeclined"},
        {"DuplicateTransaction", "Unknown"},                {"Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storeReason);
        Start(std::string(R"({"purchase": {"result": ")") + c.storeReason + R"(", "delay": 0.5}})");
        events.clear();
        Pack("gold4").Buy();
        // The failure is set to arrive after 0.5 seconds, so one second of frames is enough to
        // receive it.
        Pump(1);
        EXPECT_EQ(events, std::vector<std::string>{std::string("failed:gold4:") + c.expected});
        EXPECT_FALSE(store->IsPurchaseInFlight()) << "the failed purchase is closed";
        EXPECT_EQ(gold->Inventory.GetBalance(), 40);
    }
}

TEST_F(PurchaserTest, SecondPurchaseWhileOneIsOpenIsRefused) {
    // The delay of 3 seconds keeps the first purchase open while the second is tried and for the
    // first second of pumping.
    Start(R"({"purchase": {"delay": 3}})");
    Pack("gold2").Buy();
    Pack("gold3").Buy();
    Pump(1);
    // The refusal names gold3, the newcomer, and leaves the open gold2 purchase alone.
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "failed:gold3:ExistingPurchasePending"}));
    Pump(3);
    EXPECT_EQ(events.back(), "succeeded:gold2");
    // Only the first pack was paid: 40 + 100. Had gold3 gone through as well, the balance would be
    // 640.
    EXPECT_EQ(gold->Inventory.GetBalance(), 140);
}

TEST_F(PurchaserTest, UnavailableAndUnknownProducts) {
    auto& purchaser = Start(R"({"products": [{"id": "gold2", "available": false}, {"id": "gold3"}]})");
    events.clear();
    Pack("gold2").Buy();  // listed but not for sale
    Pack("gold4").Buy();  // not listed by the store at all
    // Nothing is pumped before this check, so both refusals come from within Buy. A product marked
    // unavailable and one the store never listed look the same to listeners.
    EXPECT_EQ(events, (std::vector<std::string>{"failed:gold2:ProductUnavailable", "failed:gold4:ProductUnavailable"}));

    // A purchase the store reports for a product we never defined is answered complete.
    platform::StoreProduct stray;
    stray.definition = {"mystery", "mystery", platform::ProductType::Consumable};
    events.clear();
    // ProcessPurchase is called directly, as the store would do. Complete tells the store that the
    // transaction is dealt with even though nothing is paid out; the listener gets a null product.
    EXPECT_EQ(purchaser.ProcessPurchase(stray), platform::PurchaseProcessingResult::Complete);
    EXPECT_EQ(events, std::vector<std::string>{"failed:none:ProductUnavailable"});
    EXPECT_EQ(gold->Inventory.GetBalance(), 40);
}

TEST_F(PurchaserTest, ProductsAreDefinedOnceAndOnlyBeforeInitialisation) {
    auto& purchaser = Start("{}", false);
    // Start has already defined the packs once. A second call must add no duplicates, so the count
    // stays at three.
    purchaser.DefineMarketItemsAsProducts();
    ASSERT_EQ(purchaser.Products().size(), 3u);
    EXPECT_EQ(purchaser.GetProduct("gold2")->GetIAPType(), IAP::TovaroIAPProductType::Consumable);
    // The product points at the pack object itself, not at a copy, which is how a finished
    // purchase finds what to deliver.
    EXPECT_EQ(purchaser.GetProduct("gold2")->PVI(), &Pack("gold2"));
    Pump(1);
    // Empties the log so that the late AddProduct accounts for the single warning expected below.
    warnings.clear();
    purchaser.AddProduct(IAP::TovaroIAPProduct("late", 1.0f));
    EXPECT_EQ(warnings, std::vector<std::string>{"Can not add products to purchaser after initialization"});
    EXPECT_FALSE(purchaser.HasProduct("late"));
}

TEST_F(PurchaserTest, TheEngineFramesCarryTheStoresAnswers) {
    engine::Engine& engine = Engine();
    // Passing false keeps the fixture's Pump out of this test, so the store can only advance
    // through the engine's own frames.
    Start(R"({"initialize": {"delay": 1}, "purchase": {"delay": 2}})", false);
    // The answer is due after 1 second and the limit is 5. If the engine did not update the store,
    // RunUntil would give up and return false.
    EXPECT_TRUE(engine.RunUntil([&] { return !events.empty(); }, 5, 0.1));
    EXPECT_EQ(events, std::vector<std::string>{"initialized"});
    Pack("gold2").Buy();
    EXPECT_TRUE(engine.RunUntil([&] { return gold->Inventory.GetBalance() == 140; }, 5, 0.1));
    EXPECT_EQ(events.back(), "succeeded:gold2");
}

// The game is killed between the player's approval and the delivery: the store's ledger
// brings the purchase back after the restart, paid once, and forgets it once paid.
TEST_F(PurchaserTest, APurchaseApprovedBeforeTheGameWasKilledIsPaidOnceAfterARestart) {
    const auto ledger = Dir() / "store-sandbox-purchases.json";
    // One second of pumping against a delay of 3 stops between approval and delivery, the moment
    // at which the purchase exists only in the ledger.
    Start(R"({"purchase": {"delay": 3}})", true, ledger);
    Pack("gold3").Buy();
    Pump(1);
    ASSERT_EQ(store->PendingPurchases().size(), 1u) << "approved, not yet delivered";
    EXPECT_EQ(gold->Inventory.GetBalance(), 40);

    Restart();
    events.clear();
    Start("{}", true, ledger);
    // Nothing calls Buy in this run: the pending purchase is delivered from the ledger during
    // Start's pumping, after initialisation has been reported.
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "succeeded:gold3"}));
    EXPECT_EQ(gold->Inventory.GetBalance(), 540);
    EXPECT_TRUE(store->PendingPurchases().empty()) << "acknowledged";

    // The third run opens the same ledger again. 540 means the gold was saved and the acknowledged
    // purchase was not replayed; a second payment would make it 1040.
    Restart();
    Start("{}", true, ledger);
    EXPECT_EQ(gold->Inventory.GetBalance(), 540) << "not delivered a second time";
}

// Killed after paying but before the store heard the acknowledgement: the store delivers
// the transaction again, and it is acknowledged without a second payment.
TEST_F(PurchaserTest, ATransactionDeliveredAgainIsAcknowledgedWithoutPaying) {
    const auto ledger = Dir() / "store-sandbox-purchases.json";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before Start reads it.
    std::ofstream(ledger) << R"({"pending": [{"transactionID": "sandbox-paid", "productID": "gold2"},
                                           {"transactionID": "sandbox-new", "productID": "gold4"}]})";
    // Records the first transaction as paid already; the second one is unknown to the record and
    // must be paid normally.
    IAP::DeliveredTransactions::Remember("sandbox-paid");
    Start("{}", true, ledger);
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "succeeded:gold4"}));
    // 40 + 1000 for gold4 alone. Paying gold2 again would give 1140.
    EXPECT_EQ(gold->Inventory.GetBalance(), 1040);
    // Both entries must go, the skipped one too, or the store would deliver it again on each
    // start.
    EXPECT_TRUE(store->PendingPurchases().empty());
    EXPECT_TRUE(IAP::DeliveredTransactions::Contains("sandbox-new"));
}

TEST_F(PurchaserTest, AnUnreadableLedgerIsMovedAsideAndANewOneKept) {
    const auto ledger = Dir() / "store-sandbox-purchases.json";
    // A JSON text cut off in the middle, as an interrupted write might leave it.
    std::ofstream(ledger) << "{\"pending\": [";
    Start(R"({"purchase": {"delay": 3}})", true, ledger);
    std::size_t aside = 0;
    // The moved file's name ends in a varying part, so it is found by its prefix; each match adds
    // 1 to the count.
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        aside += entry.path().filename().string().starts_with("store-sandbox-purchases.json.unreadable-");
    EXPECT_EQ(aside, 1u) << "what it held is kept for a person to look at";
    Pack("gold2").Buy();
    // Stops before the 3-second delivery, so the new purchase is still pending and has to be in
    // the file.
    Pump(1);
    // Opens the file a second time instead of asking the running store, which proves that the
    // purchase was written to disk and not just held in memory.
    auto reopened = platform::sandbox::PurchaseLedger::Open(ledger);
    ASSERT_TRUE(reopened) << reopened.error().message;
    ASSERT_EQ(reopened->Pending().size(), 1u);
    EXPECT_EQ(reopened->Pending()[0].productID, "gold2");
}
