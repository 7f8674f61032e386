#pragma once
// A pack that adds an amount of a currency per purchase (the gold packs of the market).
// Buying it raises the currency's balance, not the pack's own.
#include <cstdint>
#include <string>

#include "modules/store/PurchaseableVirtualItem.h"

namespace Tovaro::Store {

class VirtualCurrencyPack : public PurchaseableVirtualItem {
public:
    VirtualCurrencyPack(std::string name, VirtualCurrency& currency, int32_t amount);

    VirtualCurrency& GetCurrency() const { return *Currency; }
    int32_t GetAmount() const { return Amount; }

    VirtualCurrency* Currency;
    int32_t Amount;

protected:
    void MarketPurchaseIsDone(ItemPrice& price);
    void Paid(ItemPrice& price) override { MarketPurchaseIsDone(price); }
};

}  // namespace Tovaro::Store
