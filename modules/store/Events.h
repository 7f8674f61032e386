#pragma once
// The store-wide events on which the header, market, map and challenge modes hang their
// updates. Per-item and per-category listeners run after these.
#include <cstdint>

#include "modules/store/StoreDelegates.h"

namespace Tovaro::Store {

class Events {
public:
    Events() = delete;

    static inline BalanceChanged OnBalanceChanged;
    static inline ItemPurchased OnItemPurchased;
    static inline ItemEquiped OnItemEquiped;

    static void InvokeBalanceChanged(InventoryItem& item, int32_t Amount);
    // Store-wide listeners, then those of the item's category.
    static void InvokeItemPurchased(PurchaseableVirtualItem& item);
    static void InvokeItemEquiped(PurchaseableVirtualItem& item, PurchaseableVirtualItem* parent);

    static void ClearForTesting();
};

}  // namespace Tovaro::Store
