/*
 * Builds the store's catalogue in code, in dependency order: currencies before the packs that pay
 * them out, categories before their members, and earlier castles and nodes before the ones that
 * name them as predecessor. References returned by Create are kept while further items are
 * created, so the code relies on them staying valid. The in-app store is started separately by
 * initIAP.
 */
#include "game/shell/InventoryInitializer.h"

#include <string>

#include "game/map/CastleUpgradeVG.h"
#include "game/shell/GameSettings.h"
#include "modules/iap/PlatformIAPurchaser.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/ScoreTemplate.h"
#include "modules/store/Category.h"
#include "modules/store/StoreManager.h"
#include "modules/store/UpgradeVG.h"
#include "modules/store/VirtualCurrency.h"
#include "modules/store/VirtualCurrencyPack.h"

using namespace Tovaro;

namespace {
constexpr int kCastles = 15;
constexpr int kNodesPerCastle = 10;

// One gold pack: the item's name, the gold it pays out and its market price, so "gold2" gives 100
// gold for 10.
struct Pack {
    const char* name;
    int gold;
    float marketPrice;
};
constexpr Pack kPacks[] = {{"gold2", 100, 10}, {"gold3", 500, 15}, {"gold4", 1000, 22}};
}  // namespace

void InventoryInitializer::init() {
    auto& scoreTemplate = LevelUp::LevelUpManager::Create<LevelUp::ScoreTemplate>(LevelUp::ScoreType::HigherIsBetter, 0.0f);
    scoreTemplate.Clone("personal_challenge");

    auto& packs = Store::StoreManager::Create<Store::Category>("Packs", Store::EquipModeType::Manual);
    // The settings from the backend have been applied by now, so a new player starts with
    // the backend's amount.
    auto& gold = Store::StoreManager::Create<Store::VirtualCurrency>("gold", GameSettings::Get().GameInitialGolds);
    Store::StoreManager::Create<Store::VirtualCurrency>("diamonds", 5);
    for (const Pack& p : kPacks) {
        auto& pack = Store::StoreManager::Create<Store::VirtualCurrencyPack>(p.name, gold, p.gold);
        pack.SetCategory(&packs);
        pack.AddPrice(p.marketPrice);
    }

    auto& castles = Store::StoreManager::Create<Store::Category>("Castles", Store::EquipModeType::Category);
    auto& nodes = Store::StoreManager::Create<Store::Category>("CastleNodes", Store::EquipModeType::Category);
    CastleUpgradeVG* previousCastle = nullptr;
    for (int n = 1; n <= kCastles; ++n) {
        auto& castle = Store::StoreManager::Create<CastleUpgradeVG>("castle_" + std::to_string(n), false);
        castle.SetCategory(&castles);
        // Starts again at null for each castle, so the nodes form 15 separate chains of 10:
        // node_2_2 follows node_2_1, but node_2_1 does not follow node_1_10.
        Store::UpgradeVG* previousNode = nullptr;
        for (int m = 1; m <= kNodesPerCastle; ++m) {
            auto& node = Store::StoreManager::Create<Store::UpgradeVG>(
                "node_" + std::to_string(n) + "_" + std::to_string(m), false);
            node.SetCategory(&nodes);
            castle.DefineUpgrade(node);
            if (previousNode != nullptr) node.SetPrevious(previousNode);
            previousNode = &node;
        }
        // Castles form one chain across the whole loop; castle_1 is its head and gets no
        // predecessor.
        if (previousCastle != nullptr) castle.SetPrevious(previousCastle);
        previousCastle = &castle;
    }

    // Comes last so that listeners find the complete catalogue.
    OnFinish.Invoke();
}

// Needs init() to have run, since the packs that become products are created there.
void InventoryInitializer::initIAP() {
    auto& purchaser = IAP::TovaroIAPurchaser::Activate<IAP::PlatformIAPurchaser>();
    purchaser.DefineMarketItemsAsProducts();
    purchaser.InitializePurchaser();
}
