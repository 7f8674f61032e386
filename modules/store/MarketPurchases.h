#pragma once
// What a market price needs of the platform's in-app store: starting the purchase of a
// product. The store owns this interface; the in-app purchase module implements it and
// registers it for the run (StoreManager::SetMarketPurchases), so the store never reaches
// into that module.
#include <string_view>

namespace Tovaro::Store {

class MarketPurchases {
public:
    virtual ~MarketPurchases() = default;
    // Starts buying the product; the in-app purchase module's events tell how it ends.
    virtual void BuyProduct(std::string_view productId) = 0;
};

}  // namespace Tovaro::Store
