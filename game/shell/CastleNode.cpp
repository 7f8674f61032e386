/*
 * Turns the store's equipped map node into one number for the header. Current finds the node,
 * Order computes the number from the node's name, and CurrentOrder joins the two, so nothing is
 * cached and each call sees the present store state.
 */
#include "game/shell/CastleNode.h"

#include <cstddef>
#include <vector>

#include "game/shell/DecimalInt.h"
#include "game/shell/PermanentObjects.h"
#include "modules/store/CategoriesManager.h"
#include "modules/store/Category.h"

Tovaro::Store::UpgradeVG* CastleNode::Current() {
    auto* category = Tovaro::Store::CategoriesManager::GetCategory("CastleNodes");
    if (!category) return nullptr;
    Tovaro::Store::PurchaseableVirtualItem* node = category->GetEquipedItem();
    if (!node) {
        auto items = category->GetPurchaseableVirtualItems();
        if (items.empty()) return nullptr;
        node = items.front();
    }
    // Gives null as well when the item found is not an UpgradeVG.
    return dynamic_cast<Tovaro::Store::UpgradeVG*>(node);
}

int CastleNode::Order(std::string_view name) {
    if (name.empty()) return 0;
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = name.find('_', from);
        parts.push_back(name.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    if (parts.size() != 3) return 0;
    // Each step of the middle number is worth ten, less ten because it counts from 1: node_1_1
    // gives 1, node_2_1 gives 11.
    return DecimalInt(parts[1]) * 10 + DecimalInt(parts[2]) - 10;
}

int CastleNode::CurrentOrder() {
    auto* node = Current();
    return Order(node ? std::string_view(node->Name) : std::string_view());
}

void CastleNode::RefreshHeader() {
    if (auto* profile = PermanentObjects::HeaderProfile()) profile->RefreshCurrentCastleNumber(CurrentOrder());
}
