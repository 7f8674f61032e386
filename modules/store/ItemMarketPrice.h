#pragma once
// A real-money price: a product of the platform's in-app store. Consuming it only starts
// the purchase; the purchaser raises OnConsume when the store reports success.
#include <string>

#include "modules/store/ItemPrice.h"

namespace Tovaro::Store {

class ItemMarketPrice : public ItemPrice {
public:
    ItemMarketPrice(std::string name, float price);

    // The product id in the platform's store.
    std::string Name;
    // In the player's store currency once the store has answered.
    float Price;
    // The store's product data; empty until the purchaser has initialised.
    std::string isoCurrencyCode;
    std::string localizedDescription;
    std::string localizedPriceString;
    std::string localizedTitle;

    std::string ToString() const override;
    bool CanConsume() override { return true; }
    void Consume() override;
    std::string GetName() const override { return Name; }

    void SetMetaData(float _Price, std::string _isoCurrencyCode, std::string _localizedPriceString,
                     std::string _localizedTitle, std::string _localizedDescription);
};

}  // namespace Tovaro::Store
