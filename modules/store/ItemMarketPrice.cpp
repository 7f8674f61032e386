/*
 * Hands a real-money purchase to the active purchaser and holds the product data the store
 * reports.
 */
#include "modules/store/ItemMarketPrice.h"

#include "modules/store/MarketPurchases.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

namespace Tovaro::Store {

ItemMarketPrice::ItemMarketPrice(std::string name, float price)
    : ItemPrice(TransactionType::Market), Name(std::move(name)), Price(price) {}

std::string ItemMarketPrice::ToString() const { return "MarketPrice." + Name; }

// Returning does not mean the price was paid: OnConsume is not raised here, and without a
// purchaser the call only logs a warning.
void ItemMarketPrice::Consume() {
    platform::Log::Info("real money consume");
    if (MarketPurchases* market = StoreManager::GetMarketPurchases()) {
        market->BuyProduct(Name);
        return;
    }
    platform::Log::Warning("No in-app purchaser is active; cannot buy `{}`", Name);
}

// Replaces the price given at construction; Name stays, since BuyProduct is called with it.
void ItemMarketPrice::SetMetaData(float _Price, std::string _isoCurrencyCode, std::string _localizedPriceString,
                                  std::string _localizedTitle, std::string _localizedDescription) {
    Price = _Price;
    isoCurrencyCode = std::move(_isoCurrencyCode);
    localizedPriceString = std::move(_localizedPriceString);
    localizedTitle = std::move(_localizedTitle);
    localizedDescription = std::move(_localizedDescription);
}

}  // namespace Tovaro::Store
