#pragma once
// A price in one virtual currency, taken from the player's balance at once.
#include <cstdint>
#include <string>

#include "modules/store/ItemPrice.h"

namespace Tovaro::Store {

class VirtualCurrency;

class ItemVirtualPrice : public ItemPrice {
public:
    ItemVirtualPrice(VirtualCurrency& currency, int32_t price);

    VirtualCurrency& Currency() const { return *currency_; }
    int32_t Price() const { return price_; }

    std::string ToString() const override;
    bool CanConsume() override;
    // Takes the price off the balance, then raises OnConsume; does nothing when the
    // balance is short.
    void Consume() override;
    std::string GetName() const override;

private:
    VirtualCurrency* currency_;
    int32_t price_;
};

}  // namespace Tovaro::Store
