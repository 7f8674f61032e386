#pragma once
// The process-wide state behind the economy's static registries. Never destroyed: objects
// with balances may be owned by other statics whose destructors still unregister here
// during exit.
#include <memory>
#include <vector>

#include "modules/store/NamedRegistry.h"

namespace Tovaro::Store {

class Category;
class InventoryItem;
class PurchaseableVirtualItem;
class VirtualCurrency;

struct StoreState {
    NamedRegistry<PurchaseableVirtualItem> PVIs;
    NamedRegistry<PurchaseableVirtualItem> MarketPVIs;
    NamedRegistry<InventoryItem> InventoryItems;
    NamedRegistry<VirtualCurrency> Currencies;
    NamedRegistry<Category> Categories;
    std::vector<std::shared_ptr<void>> Owned;

    static StoreState& Get();
};

}  // namespace Tovaro::Store
