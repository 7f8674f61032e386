#pragma once
// The economy's state for one run: the registries behind StoreManager, the managers of
// currencies and categories, the catalogue objects made through Create, the market
// purchases' receiver and the store-wide events. A service of the running engine (engine/RunServices.h), so it goes
// with the engine and a fresh engine starts with an empty catalogue.
#include <memory>
#include <vector>

#include "modules/store/NamedRegistry.h"
#include "modules/store/StoreDelegates.h"

namespace Tovaro::Store {

class Category;
class InventoryItem;
class MarketPurchases;
class PurchaseableVirtualItem;
class VirtualCurrency;

struct StoreState {
    StoreState() = default;
    StoreState(const StoreState&) = delete;
    StoreState& operator=(const StoreState&) = delete;
    // Newest first, so nothing outlives what it was made from.
    ~StoreState() {
        while (!Owned.empty()) Owned.pop_back();
    }

    NamedRegistry<PurchaseableVirtualItem> PVIs;
    NamedRegistry<PurchaseableVirtualItem> MarketPVIs;
    NamedRegistry<InventoryItem> InventoryItems;
    NamedRegistry<VirtualCurrency> Currencies;
    NamedRegistry<Category> Categories;
    std::vector<std::shared_ptr<void>> Owned;
    // Where market prices send their buys; registered by the in-app purchase module.
    std::shared_ptr<MarketPurchases> Market;

    BalanceChanged OnBalanceChanged;
    ItemPurchased OnItemPurchased;
    ItemEquiped OnItemEquiped;

    // The running engine's; made on first use.
    static StoreState& Get();
    // None once the engine is going: for objects leaving the registries.
    static StoreState* IfAny();
};

}  // namespace Tovaro::Store
