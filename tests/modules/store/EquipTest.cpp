// Categories, equipping, upgrade chains and instances.
#include "support/Subscriptions.h"
#include "modules/store/Category.h"
#include "modules/store/CategoriesManager.h"
#include "modules/store/EconomyFixture.h"
#include "modules/store/EquipableInstance.h"
#include "modules/store/Events.h"
#include "modules/store/UpgradeVG.h"

using namespace Tovaro::Store;

// Builds two castles of three nodes each, with one category for castles and one for nodes. Array
// indexes start at 0 and names at 1, so node[0][1] is node_1_2. The raw pointers refer to objects
// in the running engine's catalogue and must not be used after TearDown().
class EquipTest : public EconomyTest {
protected:
    testutil::Subscriptions subs;
    void SetUp() override {
        EconomyTest::SetUp();
        castles = &StoreManager::Create<Category>("Castles", EquipModeType::Category);
        nodes = &StoreManager::Create<Category>("CastleNodes", EquipModeType::Category);
        for (int n = 0; n < 2; ++n) {
            castle[n] = &StoreManager::Create<UpgradeVG>("castle_" + std::to_string(n + 1), false);
            castle[n]->SetCategory(castles);
            for (int m = 0; m < 3; ++m) {
                node[n][m] = &StoreManager::Create<UpgradeVG>(
                    "node_" + std::to_string(n + 1) + "_" + std::to_string(m + 1), false);
                node[n][m]->SetCategory(nodes);
                castle[n]->DefineUpgrade(*node[n][m]);
                // Chains nodes within one castle; m == 0 gets no predecessor, so node_2_1 does not
                // follow node_1_3.
                if (m > 0) node[n][m]->SetPrevious(node[n][m - 1]);
            }
        }
        castle[1]->SetPrevious(castle[0]);
    }

    // Each global line also copies both category records at the moment of the call, which is how
    // the tests see whether an announcement comes before or after the record changes.
    void RecordEquips() {
        auto name = [](PurchaseableVirtualItem* p) { return p == nullptr ? std::string("none") : p->Name; };
        subs += Events::OnItemEquiped.Add([=, this](PurchaseableVirtualItem& i, PurchaseableVirtualItem* parent) {
            calls.push_back("equiped:" + i.Name + ">" + name(parent) + " castles=" + castles->EquipStorage.Get() +
                            " nodes=" + nodes->EquipStorage.Get());
        });
        for (Category* c : {castles, nodes})
            subs += c->OnItemEquiped.Add([=, this](PurchaseableVirtualItem& i, PurchaseableVirtualItem* parent) {
                calls.push_back("category-equiped:" + i.Name + ">" + name(parent));
            });
    }

    Category* castles = nullptr;
    Category* nodes = nullptr;
    UpgradeVG* castle[2] = {};
    UpgradeVG* node[2][3] = {};
    std::vector<std::string> calls;
};

TEST_F(EquipTest, CategoryModeKeepsOneEquippedItem) {
    castle[0]->Give();
    castle[1]->Give();
    ASSERT_TRUE(castle[0]->Equip());
    ASSERT_TRUE(castle[1]->Equip());
    EXPECT_EQ(Store().GetString("Castles.equip"), "castle_2");
    EXPECT_FALSE(castle[0]->IsEquiped());
    EXPECT_TRUE(castle[1]->IsEquiped());
    EXPECT_EQ(castles->GetEquipedItem(), castle[1]);
    EXPECT_EQ(StoreManager::GetEquipedItemOfCategory("Castles"), castle[1]);
    EXPECT_EQ(StoreManager::GetEquipedItemOfCategory("NoSuchCategory"), nullptr);
    EXPECT_EQ(CategoriesManager::GetCategory("Castles"), castles);
}

TEST_F(EquipTest, CastleIsAnnouncedBeforeTheRecordChanges) {
    castle[0]->Give();
    RecordEquips();
    ASSERT_TRUE(castle[0]->Equip());
    // Both records are still empty in the global event, so a listener that asks the category for
    // the equipped castle gets the earlier state. The global list runs before the category's own.
    EXPECT_EQ(calls, (std::vector<std::string>{"equiped:castle_1>none castles= nodes=", "category-equiped:castle_1>none"}));
}

TEST_F(EquipTest, NodeEquipsThroughItsCastleAndIsAnnouncedAfterTheRecord) {
    node[0][0]->Give();
    warnings.clear();
    // Equip() without an argument goes to the node's parent castle. Owning the node is not enough:
    // castle_1 has balance 0, so the call is refused.
    EXPECT_FALSE(node[0][0]->Equip()) << "castle not owned";
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "Forbidden equipment, Tried to equip `node_1_1` to `castle_1` while "
                            "`castle_1`.Inventory.Balance=0;"});
    EXPECT_EQ(Store().GetString("CastleNodes.equip"), "");

    castle[0]->Give();
    RecordEquips();
    ASSERT_TRUE(node[0][0]->Equip());
    // Here the record already reads node_1_1 when the event fires, the reverse of a castle's
    // order. The castles= part is empty because the castle must be owned, not equipped, to take a
    // node.
    EXPECT_EQ(calls, (std::vector<std::string>{"equiped:node_1_1>castle_1 castles= nodes=node_1_1",
                                               "category-equiped:node_1_1>castle_1"}));
    EXPECT_EQ(castle[0]->GetCurrentUpgrade(), node[0][0]);
    // All nodes share one category record, which now holds node_1_1, so a castle may report it as
    // current just when the node is one of its own upgrades.
    EXPECT_EQ(castle[1]->GetCurrentUpgrade(), nullptr) << "the recorded node is another castle's";
}

TEST_F(EquipTest, EquipIsRefusedWhenNotOwnedOrAlreadyEquipped) {
    EXPECT_FALSE(castle[0]->Equip());
    castle[0]->Give();
    ASSERT_TRUE(castle[0]->Equip());
    EXPECT_FALSE(castle[0]->Equip());
    // The same text covers both refusals, first for a castle with balance 0 and then for one
    // already equipped, so the log does not tell them apart.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Cann't Equip castle_1", "Cann't Equip castle_1"}));
    EXPECT_TRUE(castle[0]->Unequip());
    EXPECT_FALSE(castle[0]->Unequip());
    EXPECT_EQ(Store().GetString("Castles.equip"), "");
}

TEST_F(EquipTest, ChainsLinkBothWaysAndGateBuying) {
    EXPECT_EQ(castle[0]->GetFirstUpgrade(), node[0][0]);
    EXPECT_EQ(node[0][0]->Next, node[0][1]);
    EXPECT_EQ(node[0][2]->Next, nullptr);
    EXPECT_EQ(node[1][0]->Previous, nullptr);
    EXPECT_EQ(castle[0]->Next, castle[1]);
    EXPECT_FALSE(node[0][1]->CanBuy()) << "previous node not owned";
    node[0][0]->Give();
    EXPECT_TRUE(node[0][1]->CanBuy());
}

TEST_F(EquipTest, SecondParentForAnUpgradeIsRefused) {
    castle[1]->DefineUpgrade(*node[0][0]);
    EXPECT_EQ(warnings, std::vector<std::string>{"Unable to Add upgrade node_1_1 to more than one parent"});
    EXPECT_EQ(castle[1]->Upgrades.size(), 3u);
    EXPECT_EQ(node[0][0]->ParentEquipables, std::vector<Equipable*>{castle[0]});
}

TEST_F(EquipTest, UpgradeBuysAndEquipsTheNextLevel) {
    castle[0]->Give();
    node[0][0]->Give();
    ASSERT_TRUE(node[0][0]->Equip());
    // Called on the level now equipped, with the castle to upgrade: it buys node_1_2, raising its
    // balance from 0 to 1, and equips it in place of node_1_1.
    node[0][0]->Upgrade(*castle[0]);
    EXPECT_EQ(node[0][1]->Inventory.GetBalance(), 1);
    EXPECT_EQ(Store().GetString("CastleNodes.equip"), "node_1_2");
    EXPECT_EQ(castle[0]->GetCurrentUpgrade(), node[0][1]);
    // A listener left here would run again at the next purchase of node_1_2.
    EXPECT_FALSE(node[0][1]->OnItemPurchased.HasHandlers()) << "the one-time listener is gone";
    EXPECT_TRUE(node[0][1]->Downgrade(*castle[0]));
    EXPECT_EQ(Store().GetString("CastleNodes.equip"), "node_1_1");
}

class ParentModeTest : public EconomyTest {};

TEST_F(ParentModeTest, EquippingToAParentReplacesItsOtherChildren) {
    auto& weapons = StoreManager::Create<Category>("Weapons", EquipModeType::Parent);
    auto& hero = StoreManager::Create<Equipable>("hero", false);
    auto& sword = StoreManager::Create<Equipable>("sword", false);
    auto& axe = StoreManager::Create<Equipable>("axe", false);
    auto& stranger = StoreManager::Create<Equipable>("stranger", false);
    for (Equipable* w : {&sword, &axe}) {
        w->SetCategory(&weapons);
        hero.DefineSubEquipable(*w);
        w->Give();
    }
    hero.Give();
    // stranger is owned like hero, so the refusal below comes from the missing
    // DefineSubEquipable() link and not from a zero balance.
    stranger.Give();
    ASSERT_TRUE(sword.Equip(hero));
    ASSERT_TRUE(axe.Equip(hero));
    EXPECT_FALSE(sword.IsEquiped(hero));
    EXPECT_TRUE(axe.IsEquiped(hero));
    // In Parent mode the record sits with the child, as a list of the parents it is equipped to,
    // and not under the category. Equipping axe to hero therefore also has to end sword's link to
    // hero.
    EXPECT_EQ(Store().GetString("axe.equip"), R"({"V":["hero"]})");
    EXPECT_EQ(hero.GetCurrentSubEquiped(&weapons), &axe);

    warnings.clear();
    EXPECT_FALSE(sword.Equip(stranger));
    EXPECT_EQ(warnings, std::vector<std::string>{"Forbidden equipment, Tried to equip `sword` to `stranger` which is "
                                                 "not allowed;"});
}

TEST_F(ParentModeTest, MultiInstanceItemsEquipTheirInstances) {
    auto& ring = StoreManager::Create<Equipable>("ring", true);
    EXPECT_TRUE(ring.GetInstances().empty());
    // For an item created with instances, Give() returns the new instance and not ring itself. The
    // reference cast throws std::bad_cast if that ever changes.
    auto& first = dynamic_cast<EquipableInstance&>(ring.Give());
    ring.Give();
    EXPECT_EQ(first.Name, "ring.0");
    EXPECT_EQ(ring.Inventory.GetBalance(), 2);
    EXPECT_EQ(ring.GetInstances().size(), 2u);
    EXPECT_EQ(first.Inventory.GetBalance(), 1);

    warnings.clear();
    EXPECT_FALSE(ring.Equip());
    // Asking whether it can be equipped already warns, then the refusal itself.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Use `GetEquipedInstance` instead of IsEquiped, for objects having instances",
                            "Anonymous equipment happend, ring has instances, you should equip an istance"}));
    ASSERT_TRUE(first.Equip());
    EXPECT_EQ(ring.GetEquipedInstance(), &first);
    EXPECT_TRUE(first.IsEquiped());

    // A server load drops the list; it comes back from the balances.
    ring.ClearInstances();
    ASSERT_EQ(ring.GetInstances().size(), 2u);
    // Compared by name rather than by address, as the rebuilt list need not hold the same object
    // as first. The equipped state has to survive the clearing.
    EXPECT_EQ(ring.GetEquipedInstance()->Name, "ring.0");
    ring.ClearInstances();
    // This time Give() is the first call after the clearing. It has to account for the two earlier
    // instances as well as the new one, giving 3 and not 1.
    ring.Give();
    EXPECT_EQ(ring.GetInstances().size(), 3u);
}
