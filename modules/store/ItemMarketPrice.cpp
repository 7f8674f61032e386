#include "modules/store/ItemMarketPrice.h"

#include "modules/iap/TovaroIAPurchaser.h"
#include "platform/Log.h"

namespace Tovaro::Store {

ItemMarketPrice::ItemMarketPrice(std::string name, float price)
    : ItemPrice(TransactionType::Market), Name(std::move(name)), Price(price) {}

std::string ItemMarketPrice::ToString() const { return "MarketPrice." + Name; }

void ItemMarketPrice::Consume() {
    platform::Log::Info("real money consume");
    if (auto* purchaser = IAP::TovaroIAPurchaser::Instance()) {
        purchaser->TriggerBuyRequest(Name);
        return;
    }
    // Without a purchaser the buy can never complete; say so through the usual failure
    // event so the market screen does not wait for an answer that will not come.
    platform::Log::Warning("No in-app purchaser is active; cannot buy `{}`", Name);
    IAP::TovaroIAPurchaser::OnItemPurchaseFailed.Invoke(nullptr,
                                                        IAP::IAItemPurchaseFailureReason::PurchasingUnavailable);
}

void ItemMarketPrice::SetMetaData(float _Price, std::string _isoCurrencyCode, std::string _localizedPriceString,
                                  std::string _localizedTitle, std::string _localizedDescription) {
    Price = _Price;
    isoCurrencyCode = std::move(_isoCurrencyCode);
    localizedPriceString = std::move(_localizedPriceString);
    localizedTitle = std::move(_localizedTitle);
    localizedDescription = std::move(_localizedDescription);
}

}  // namespace Tovaro::Store
