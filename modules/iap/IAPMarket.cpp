/*
 * Hands a buy to the current purchaser, or raises the purchaser's static failure event when there
 * is none.
 */
#include "modules/iap/IAPMarket.h"

#include "modules/iap/TovaroIAPurchaser.h"
#include "platform/Log.h"

namespace Tovaro::IAP {

void IAPMarket::BuyProduct(std::string_view productId) {
    if (TovaroIAPurchaser* purchaser = TovaroIAPurchaser::Instance()) {
        purchaser->TriggerBuyRequest(productId);
        return;
    }
    platform::Log::Warning("No in-app purchaser is active; cannot buy `{}`", productId);
    // Handlers of this event must accept a null first argument.
    TovaroIAPurchaser::OnItemPurchaseFailed.Invoke(nullptr, IAItemPurchaseFailureReason::PurchasingUnavailable);
}

}  // namespace Tovaro::IAP
