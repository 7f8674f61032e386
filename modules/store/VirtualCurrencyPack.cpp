/*
 * Credits a bought pack to the currency it points at before InvokeItemPurchased runs, so whatever
 * that call notifies finds the balance already raised.
 */
#include "modules/store/VirtualCurrencyPack.h"

#include "modules/store/VirtualCurrency.h"

namespace Tovaro::Store {

VirtualCurrencyPack::VirtualCurrencyPack(std::string name, VirtualCurrency& currency, int32_t amount)
    : PurchaseableVirtualItem(std::move(name)), Currency(&currency), Amount(amount) {}

void VirtualCurrencyPack::MarketPurchaseIsDone(ItemPrice& price) {
    TakeOffCompletion(price);
    Currency->Inventory.Increase(Amount);
    InvokeItemPurchased();
}

}  // namespace Tovaro::Store
