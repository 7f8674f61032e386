// The game's catalogue as start-up defines it.
#include <memory>

#include "support/Subscriptions.h"
#include "game/map/CastleUpgradeVG.h"
#include "game/shell/GameSettings.h"
#include "game/shell/InventoryInitializer.h"
#include "modules/iap/PlatformIAPurchaser.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/Score.h"
#include "modules/store/CategoriesManager.h"
#include "modules/store/Category.h"
#include "modules/store/EconomyFixture.h"
#include "modules/store/ItemMarketPrice.h"
#include "modules/store/VirtualCurrenciesManager.h"
#include "modules/store/VirtualCurrency.h"
#include "modules/store/VirtualCurrencyPack.h"
#include "platform/sandbox/SandboxStore.h"

using namespace Tovaro;

class InventoryInitializerTest : public EconomyTest {
protected:
    testutil::Subscriptions subs;
    // The current store is set through a static call and would outlast the test that installed it,
    // so it is taken away before the economy itself is torn down.
    void TearDown() override {
        platform::InAppStore::SetCurrent(nullptr);
        EconomyTest::TearDown();
    }
    // Gives null when the item is not an upgrade, so a name used here must belong to a castle or a
    // node.
    static Store::UpgradeVG* Upgrade(const std::string& name) {
        return dynamic_cast<Store::UpgradeVG*>(Store::StoreManager::GetPurchaseableVirtualItem(name));
    }
};

TEST_F(InventoryInitializerTest, DefinesTheWholeCatalogueThenFinishes) {
    int finished = 0;
    // Connected before init, which raises the event before it returns. The check inside the
    // handler looks for the node category, so raising the event ahead of the definitions would
    // fail even though the catalogue is complete later.
    subs += InventoryInitializer::OnFinish.Add([&] {
        ++finished;
        EXPECT_NE(Store::CategoriesManager::GetCategory("CastleNodes"), nullptr) << "raised after the definitions";
    });
    InventoryInitializer::init();
    EXPECT_EQ(finished, 1);

    ASSERT_NE(LevelUp::LevelUpManager::GetScore("personal_challenge"), nullptr);
    // The storage name is pinned because a saved record is found under it; renaming it would make
    // returning players lose theirs.
    EXPECT_EQ(LevelUp::LevelUpManager::GetScore("personal_challenge")->StorageItem.GetName(), "score.personal_challenge");
    EXPECT_EQ(Store::VirtualCurrenciesManager::GetCurrencies().size(), 2u);
    EXPECT_EQ(Store::VirtualCurrenciesManager::GetCurrency("gold")->Inventory.GetBalance(), 40);
    EXPECT_EQ(Store::VirtualCurrenciesManager::GetCurrency("diamonds")->Inventory.GetBalance(), 5);

    std::vector<std::string> packs;
    // Each pack is flattened to name:amount:price:currency, so that one comparison covers contents
    // and order. The price is cast to int, so its whole part is what gets compared.
    for (auto* item : Store::CategoriesManager::GetCategory("Packs")->GetPVIs()) {
        auto* pack = dynamic_cast<Store::VirtualCurrencyPack*>(item);
        ASSERT_NE(pack, nullptr);
        packs.push_back(pack->Name + ":" + std::to_string(pack->GetAmount()) + ":" +
                        std::to_string(static_cast<int>(pack->GetMarketItemPrice()->Price)) + ":" +
                        pack->GetCurrency().Name);
    }
    EXPECT_EQ(packs, (std::vector<std::string>{"gold2:100:10:gold", "gold3:500:15:gold", "gold4:1000:22:gold"}));

    auto castles = Store::CategoriesManager::GetCategory("Castles")->GetPVIs();
    ASSERT_EQ(castles.size(), 15u);
    EXPECT_NE(dynamic_cast<CastleUpgradeVG*>(castles.front()), nullptr);
    EXPECT_EQ(Store::CategoriesManager::GetCategory("Castles")->GetEquipMode(), Store::EquipModeType::Category);

    auto nodes = Store::CategoriesManager::GetCategory("CastleNodes")->GetPVIs();
    ASSERT_EQ(nodes.size(), 150u);
    // Runs on through both loops, so it equals (n - 1) * 10 + (m - 1): node_3_7 is expected at
    // index 26. This order matches the running number GameManagerScript derives from the name,
    // which counts from 1 and gives 27.
    std::size_t i = 0;
    for (int n = 1; n <= 15; ++n)
        for (int m = 1; m <= 10; ++m, ++i) {
            const std::string name = "node_" + std::to_string(n) + "_" + std::to_string(m);
            ASSERT_EQ(nodes[i]->Name, name);
            auto* node = dynamic_cast<Store::UpgradeVG*>(nodes[i]);
            ASSERT_EQ(node->ParentEquipables.size(), 1u);
            EXPECT_EQ(node->ParentEquipables.front()->Name, "castle_" + std::to_string(n));
        }
    // The nodes form one chain per castle and do not link across castles: node_1_10 has no next
    // and node_2_1 no previous. The castles form a chain of their own from 1 to 15, and each is
    // the parent of its ten nodes, so castle_7 has node_7_1 as its first upgrade.
    EXPECT_EQ(Upgrade("node_1_10")->Next, nullptr);
    EXPECT_EQ(Upgrade("node_2_1")->Previous, nullptr);
    EXPECT_EQ(Upgrade("node_3_4")->Next, Upgrade("node_3_5"));
    EXPECT_EQ(Upgrade("castle_1")->Previous, nullptr);
    EXPECT_EQ(Upgrade("castle_15")->Next, nullptr);
    EXPECT_EQ(Upgrade("castle_7")->Next, Upgrade("castle_8"));
    EXPECT_EQ(Upgrade("castle_7")->GetFirstUpgrade(), Upgrade("node_7_1"));
    EXPECT_TRUE(Upgrade("castle_7")->ParentEquipables.empty());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(InventoryInitializerTest, BackendsInitialGoldIsTheNewPlayersBalance) {
    // Must come before init, which reads the setting while it defines the currency. Without it a
    // new player would have 40.
    GameSettings::Get().ApplyGlobalSettings(std::map<std::string, std::string>{{"INITIAL_GOLDS", "100"}});
    InventoryInitializer::init();
    auto* gold = Store::VirtualCurrenciesManager::GetCurrency("gold");
    EXPECT_EQ(gold->GetInitialValue(), 100);
    EXPECT_EQ(gold->Inventory.GetBalance(), 100);
}

TEST_F(InventoryInitializerTest, ReturningPlayerKeepsBalancesAndPosition) {
    InventoryInitializer::init();
    // Castle and node are both given before the node is equipped. Equipping node_1_1 is what makes
    // it the current upgrade of castle_1, checked after the restart.
    Upgrade("castle_1")->Give();
    Upgrade("node_1_1")->Give();
    ASSERT_TRUE(Upgrade("node_1_1")->Equip());
    Store::VirtualCurrenciesManager::GetCurrency("gold")->Inventory.Decrease(15);
    dynamic_cast<CastleUpgradeVG*>(Upgrade("castle_3"))->SetAsBeated();
    // Together these two stand for closing and reopening the game: the definitions go, the saved
    // values stay. The following init must not pay the initial gold again, so the balance is 40 -
    // 15 = 25.
    ResetCatalogue();
    Restart();

    InventoryInitializer::init();
    EXPECT_EQ(Store::VirtualCurrenciesManager::GetCurrency("gold")->Inventory.GetBalance(), 25);
    EXPECT_EQ(Upgrade("castle_1")->GetCurrentUpgrade(), Upgrade("node_1_1"));
    // Key and value are checked in the storage itself. DidBeat alone would still pass if writing
    // and reading were changed together, although existing saves could then no longer be read.
    EXPECT_EQ(Store().GetInt("castle_3.beat"), 2);
    EXPECT_TRUE(dynamic_cast<CastleUpgradeVG*>(Upgrade("castle_3"))->DidBeat());
    EXPECT_FALSE(dynamic_cast<CastleUpgradeVG*>(Upgrade("castle_2"))->DidBeat());
}

TEST_F(InventoryInitializerTest, InitIAPMakesThePacksProductsAndStartsTheStore) {
    auto store = std::make_shared<platform::sandbox::SandboxStore>();
    // Installed before initIAP, which builds the purchaser on the platform's current store.
    platform::InAppStore::SetCurrent(store);
    InventoryInitializer::init();
    InventoryInitializer::initIAP();

    auto* purchaser = dynamic_cast<IAP::PlatformIAPurchaser*>(IAP::TovaroIAPurchaser::Instance());
    ASSERT_NE(purchaser, nullptr);
    std::vector<std::string> products;
    for (auto& p : purchaser->Products()) products.push_back(p.Name);
    EXPECT_EQ(products, (std::vector<std::string>{"gold2", "gold3", "gold4"}));
    EXPECT_FALSE(purchaser->IsInitialized()) << "the store answers on a later frame";
    // The store answers from its own Update, so the test drives it: at most 20 updates of 0.1, two
    // seconds of store time, ending early once the purchaser is ready.
    for (int frame = 0; frame < 20 && !purchaser->IsInitialized(); ++frame) store->Update(0.1);
    EXPECT_TRUE(purchaser->IsInitialized());
}
