/*
 * Pays a price out of a currency's balance: it can be consumed while the balance covers it, and
 * consuming lowers the balance before telling the listeners.
 */
#include "modules/store/ItemVirtualPrice.h"

#include "modules/store/VirtualCurrency.h"

namespace Tovaro::Store {

// Holds a plain pointer, so the currency must outlive this price.
ItemVirtualPrice::ItemVirtualPrice(VirtualCurrency& currency, int32_t price)
    : ItemPrice(TransactionType::VirtualCurrency), currency_(&currency), price_(price) {}

std::string ItemVirtualPrice::ToString() const { return "VirtualPrice." + GetName(); }

bool ItemVirtualPrice::CanConsume() { return currency_->Inventory.GetBalance() >= price_; }

void ItemVirtualPrice::Consume() {
    if (!CanConsume()) return;
    currency_->Inventory.Decrease(price_);
    OnConsume.Invoke(*this);
}

std::string ItemVirtualPrice::GetName() const { return currency_->GetName(); }

}  // namespace Tovaro::Store
