#pragma once
// The store-wide events on which the header, market, map and challenge modes hang their
// updates. Per-item and per-category listeners run after these.
#include <cstdint>

#include "engine/RunServices.h"
#include "modules/store/StoreDelegates.h"
#include "modules/store/StoreState.h"

namespace Tovaro::Store {

class Events {
public:
    Events() = delete;

    // Names of the run's events (StoreState), looked up at each use.
    static constexpr engine::ServiceEvent<StoreState, &StoreState::OnBalanceChanged> OnBalanceChanged{};
    static constexpr engine::ServiceEvent<StoreState, &StoreState::OnItemPurchased> OnItemPurchased{};
    static constexpr engine::ServiceEvent<StoreState, &StoreState::OnItemEquiped> OnItemEquiped{};

    static void InvokeBalanceChanged(InventoryItem& item, int32_t Amount);
    // Store-wide listeners, then those of the item's category.
    static void InvokeItemPurchased(PurchaseableVirtualItem& item);
    static void InvokeItemEquiped(PurchaseableVirtualItem& item, PurchaseableVirtualItem* parent);
};

}  // namespace Tovaro::Store
