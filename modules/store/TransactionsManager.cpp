/*
 * Forwards to the item, whose virtual methods decide what buying, giving and checking mean, so a
 * subclass's rules hold here too. Only buying by name first looks the item up in StoreManager.
 */
#include "modules/store/TransactionsManager.h"

#include "modules/store/PurchaseableVirtualItem.h"
#include "modules/store/StoreManager.h"

namespace Tovaro::Store {

PurchaseableVirtualItem& TransactionsManager::Give(PurchaseableVirtualItem& Item) { return Item.Give(); }

bool TransactionsManager::Take(PurchaseableVirtualItem& Item) { return Item.Take(); }

void TransactionsManager::Buy(std::string_view name) {
    if (auto* item = StoreManager::GetPurchaseableVirtualItem(name)) item->Buy();
}

void TransactionsManager::Buy(PurchaseableVirtualItem& Item) { Item.Buy(); }

bool TransactionsManager::CanBuy(PurchaseableVirtualItem& Item) { return Item.CanBuy(); }

}  // namespace Tovaro::Store
