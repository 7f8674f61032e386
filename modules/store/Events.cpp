/*
 * Passes store events on to their listeners; a balance change goes only to the store-wide ones
 * here, and InventoryItem raises the item's own event afterwards.
 */
#include "modules/store/Events.h"

#include "modules/store/Category.h"
#include "modules/store/PurchaseableVirtualItem.h"

namespace Tovaro::Store {

void Events::InvokeBalanceChanged(InventoryItem& item, int32_t Amount) { OnBalanceChanged.Invoke(item, Amount); }

void Events::InvokeItemPurchased(PurchaseableVirtualItem& item) {
    OnItemPurchased.Invoke(item);
    // The category is read after the store-wide listeners ran, so a change they make to it counts.
    if (Category* c = item.GetCategory()) c->InvokeItemPurchased(item);
}

void Events::InvokeItemEquiped(PurchaseableVirtualItem& item, PurchaseableVirtualItem* parent) {
    OnItemEquiped.Invoke(item, parent);
    if (Category* c = item.GetCategory()) c->InvokeItemEquiped(item, parent);
}

}  // namespace Tovaro::Store
