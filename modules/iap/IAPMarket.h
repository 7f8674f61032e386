#pragma once
// The in-app purchase module's side of the store's market interface: a market price's
// buy goes to the purchaser in use. Without one the buy can never complete, so it fails
// at once through the usual failure event and the market screen does not wait for an
// answer that will not come.
#include <string_view>

#include "modules/store/MarketPurchases.h"

namespace Tovaro::IAP {

class IAPMarket : public Store::MarketPurchases {
public:
    void BuyProduct(std::string_view productId) override;
};

}  // namespace Tovaro::IAP
