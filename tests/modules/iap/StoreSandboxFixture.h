/*
 * Sets up three gold packs bought with real money and a purchaser that talks to a sandbox store,
 * and logs what listeners hear as short strings. SetUp builds the items and subscribes the log;
 * Start then creates the store from JSON, activates the purchaser, defines the products and
 * initialises it. Store answers arrive only as time is fed in, through Pump or an engine's frames.
 * The log carries on over several Start calls, so tests clear it where they need a fresh one.
 */
#pragma once
// An economy with the three gold packs, a platform purchaser over a sandbox store of the
// test's own settings, and a pump standing in for the frame loop.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/Subscriptions.h"
#include "modules/iap/PlatformIAPurchaser.h"
#include "modules/store/Category.h"
#include "modules/store/EconomyFixture.h"
#include "modules/store/Events.h"
#include "modules/store/VirtualCurrency.h"
#include "modules/store/VirtualCurrencyPack.h"
#include "platform/sandbox/SandboxStore.h"

class StoreSandboxTest : public EconomyTest {
protected:
    testutil::Subscriptions subs;
    void SetUp() override {
        // The base fixture comes first because the items below are created in the economy it
        // prepares.
        EconomyTest::SetUp();
        using namespace Tovaro::Store;
        packs = &StoreManager::Create<Category>("Packs", EquipModeType::Manual);
        gold = &StoreManager::Create<VirtualCurrency>("gold", 40);
        // The name is also the product id in the store settings, so the JSON in the tests has to
        // use these same ids.
        for (auto [name, amount, price] : {std::tuple{"gold2", 100, 10.0f}, {"gold3", 500, 15.0f}, {"gold4", 1000, 22.0f}}) {
            auto& pack = StoreManager::Create<VirtualCurrencyPack>(name, *gold, amount);
            pack.SetCategory(packs);
            pack.AddPrice(price);
        }
        using IAP = Tovaro::IAP::TovaroIAPurchaser;
        subs += IAP::OnItemPurchaseSucceeded.Add([this](Tovaro::IAP::TovaroIAPProduct& p) { events.push_back("succeeded:" + p.Name); });
        subs += IAP::OnItemPurchaseFailed.Add([this](Tovaro::IAP::TovaroIAPProduct* p, Tovaro::IAP::IAItemPurchaseFailureReason r) {
            // A failure can arrive without a product; the log then says none instead of reading
            // through a null pointer.
            events.push_back(std::string("failed:") + (p ? p->Name : "none") + ":" + Tovaro::IAP::ToString(r));
        });
        subs += IAP::OnPurchaserInitialized.Add([this] { events.push_back("initialized"); });
        subs += IAP::OnPurchaserInitializeFailed.Add([this](Tovaro::IAP::IAPurchaserInitializationFailureReason r) {
            events.push_back(std::string("init-failed:") + Tovaro::IAP::ToString(r));
        });
    }

    // Starts the purchaser over a sandbox with these settings (JSON text) and, when
    // given, the ledger file of approved purchases.
    Tovaro::IAP::PlatformIAPurchaser& Start(const std::string& settingsJson, bool pumpUntilAnswered = true,
                                            const std::filesystem::path& ledger = {}) {
        auto settings = platform::sandbox::SandboxStoreSettings::Parse(settingsJson);
        const std::string error = settings ? std::string() : settings.error().message;
        EXPECT_TRUE(settings) << error;
        // A failed EXPECT does not leave the function, so default settings stand in for text that
        // did not parse and the error is reported without reading an empty result.
        store = std::make_shared<platform::sandbox::SandboxStore>(settings ? *settings : platform::sandbox::SandboxStoreSettings{},
                                                                   ledger);
        auto& purchaser = Tovaro::IAP::TovaroIAPurchaser::Activate<Tovaro::IAP::PlatformIAPurchaser>(store);
        // Products must be defined before initialisation, since the purchaser refuses additions
        // once it is initialised.
        purchaser.DefineMarketItemsAsProducts();
        purchaser.InitializePurchaser();
        if (pumpUntilAnswered) Pump(10);
        return purchaser;
    }

    // Frames of 0.1 s.
    void Pump(double seconds) {
        // Time is summed in floating point: ten steps of 0.1 come to just under 1, so Pump(1)
        // makes eleven updates. Keep store delays well clear of the pumped time.
        for (double t = 0; t < seconds; t += 0.1) store->Update(0.1);
    }

    Tovaro::Store::VirtualCurrencyPack& Pack(const char* name) {
        // The cast to a reference throws if the named item is not a currency pack. The name must
        // belong to an item that exists.
        return dynamic_cast<Tovaro::Store::VirtualCurrencyPack&>(
            *Tovaro::Store::StoreManager::GetPurchaseableVirtualItem(name));
    }

    Tovaro::Store::Category* packs = nullptr;
    Tovaro::Store::VirtualCurrency* gold = nullptr;
    // Shared with the purchaser, so tests can look into the same store the purchaser is using.
    std::shared_ptr<platform::sandbox::SandboxStore> store;
    std::vector<std::string> events;
};
