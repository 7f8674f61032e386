#pragma once
// The purchaser over the platform's in-app store: configures the products, starts the
// store and turns its callbacks into the purchaser's events.
#include <memory>
#include <string_view>

#include "engine/Event.h"
#include "modules/iap/TovaroIAPurchaser.h"
#include "platform/sandbox/InAppStore.h"

namespace Tovaro::IAP {

class PlatformIAPurchaser : public TovaroIAPurchaser, public platform::StoreListener {
public:
    // Uses the platform's current store.
    PlatformIAPurchaser();
    explicit PlatformIAPurchaser(std::shared_ptr<platform::InAppStore> store);

    void TriggerBuyRequest(std::string_view productId) override;
    void InitializePurchaser() override;
    // The store has handed over its controller and extensions.
    bool IsInitialized() const override;

    void OnInitialized(std::shared_ptr<platform::StoreController> controller,
                       std::shared_ptr<platform::StoreExtensions> extensions) override;
    void OnInitializeFailed(platform::InitializationFailureReason reason) override;
    platform::PurchaseProcessingResult ProcessPurchase(const platform::StoreProduct& product) override;
    void OnPurchaseFailed(const platform::StoreProduct& product, platform::PurchaseFailureReason reason) override;

    std::shared_ptr<platform::StoreController> m_StoreController;
    std::shared_ptr<platform::StoreExtensions> m_StoreExtensionProvider;

    static IAItemPurchaseFailureReason MapFailure(platform::PurchaseFailureReason reason);
    static IAPurchaserInitializationFailureReason MapFailure(platform::InitializationFailureReason reason);

private:
    std::shared_ptr<platform::InAppStore> store_;
    // Moves the store's time along with the engine's frames, so its answers arrive
    // during frames on the main thread.
    engine::ScopedConnection pump_;
};

}  // namespace Tovaro::IAP
