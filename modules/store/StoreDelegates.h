#pragma once
// The economy's event types. Every event is multicast and runs its listeners in the order
// they were added.
#include <cstdint>

#include "engine/Event.h"

namespace Tovaro::Store {

class InventoryItem;
class PurchaseableVirtualItem;
class ItemPrice;

// Amount is the change: new balance minus old balance.
using BalanceChanged = engine::Event<InventoryItem&, int32_t>;
using ItemPurchased = engine::Event<PurchaseableVirtualItem&>;
// parent is the item the equipped one was equipped to, or none.
using ItemEquiped = engine::Event<PurchaseableVirtualItem&, PurchaseableVirtualItem*>;
using ConsumeDelegate = engine::Event<ItemPrice&>;

}  // namespace Tovaro::Store
