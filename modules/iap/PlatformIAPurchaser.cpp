/*
 * Connects the purchaser's product list and events to a platform store. InitializePurchaser
 * describes the products to the store and registers this object as its listener; OnInitialized
 * then takes the prices and the controller, and from there on TriggerBuyRequest can start
 * purchases. Their outcome comes back through ProcessPurchase or OnPurchaseFailed, which pass it
 * on as the purchaser's own events with the store's failure reasons mapped to the module's.
 */
#include "modules/iap/PlatformIAPurchaser.h"

#include "engine/Engine.h"
#include "modules/store/ItemMarketPrice.h"
#include "modules/store/PurchaseableVirtualItem.h"
#include "platform/Log.h"

namespace Tovaro::IAP {

using platform::Log;

PlatformIAPurchaser::PlatformIAPurchaser() : PlatformIAPurchaser(platform::InAppStore::Current()) {}

PlatformIAPurchaser::PlatformIAPurchaser(std::shared_ptr<platform::InAppStore> store) : store_(std::move(store)) {}

// Both pointers are set together at the end of OnInitialized, so this stays false while the store
// is still starting and after a failed start.
bool PlatformIAPurchaser::IsInitialized() const { return m_StoreController && m_StoreExtensionProvider; }

void PlatformIAPurchaser::InitializePurchaser() {
    Log::Info("InitializePurchaser");
    if (IsInitialized()) return;
    platform::PurchaseConfiguration configuration;
    // The product's name is registered as its store id, which is what lets GetProduct and
    // HasProduct find it again from the id in a store callback.
    for (const TovaroIAPProduct& p : Products())
        configuration.AddProduct(p.GetName(), p.GetIAPType() == TovaroIAPProductType::Nonconsumable
                                                  ? platform::ProductType::NonConsumable
                                                  : platform::ProductType::Consumable);
    // The store needs a weak pointer to this object, which exists only if a shared_ptr owns it.
    // Locking the weak pointer gives null otherwise, where shared_from_this would throw; the cast
    // then leads back to this class, which implements the listener.
    auto self = std::dynamic_pointer_cast<PlatformIAPurchaser>(weak_from_this().lock());
    if (!self || !store_) {
        // Only a purchaser made by Activate can be called back safely.
        Log::Error("InitializePurchaser: the purchaser was not activated or has no store; purchasing stays unavailable");
        return;
    }
    // The hook is in place before Initialize is called. Without a running engine no hook is added,
    // yet the store is still asked to initialise.
    if (engine::Engine* e = engine::Engine::Current()) {
        // The hook holds the store weakly, so it does not keep the store alive; once the store is
        // gone, the hook does nothing.
        std::weak_ptr<platform::InAppStore> store = store_;
        pump_ = e->AddFrameHook([store, e] {
            if (auto s = store.lock()) s->Update(e->Time().unscaledDeltaTime);
        });
    }
    // Handing over a weak pointer means this argument alone does not prolong the purchaser's life.
    store_->Initialize(std::weak_ptr<platform::StoreListener>(self), std::move(configuration));
}

void PlatformIAPurchaser::OnInitialized(std::shared_ptr<platform::StoreController> controller,
                                        std::shared_ptr<platform::StoreExtensions> extensions) {
    if (!controller || !extensions) {
        Log::Error("OnInitialized: the store handed over no controller");
        return;
    }
    Log::Info("OnInitialized: PASS. Store returned {} products", controller->Products().size());
    for (const platform::StoreProduct& sp : controller->Products()) {
        TovaroIAPProduct* product = GetProduct(sp.definition.id);
        // The store may list ids that the purchaser does not know; these are passed over.
        if (product == nullptr) continue;
        Log::Info("Product: '{}', type: {}",
                  sp.definition.id, (sp.definition.type == platform::ProductType::NonConsumable ? "NonConsumable" : "Consumable"));
        const auto price = static_cast<float>(sp.metadata.localizedPrice);
        product->SetPrice(price);
        // A product may have no linked item, and an item may have no market price; in either case
        // only the product's own price is updated.
        if (Store::PurchaseableVirtualItem* item = product->PVI())
            if (Store::ItemMarketPrice* marketPrice = item->GetMarketItemPrice())
                marketPrice->SetMetaData(price, sp.metadata.isoCurrencyCode, sp.metadata.localizedPriceString,
                                         sp.metadata.localizedTitle, sp.metadata.localizedDescription);
    }
    // Comes after the loop, which still reads from controller, and before the event, so listeners
    // that run during InvokeOnInitialized already find IsInitialized true and the new prices in
    // place. A buy started from such a listener therefore gets past the first check in
    // TriggerBuyRequest.
    m_StoreController = std::move(controller);
    m_StoreExtensionProvider = std::move(extensions);
    InvokeOnInitialized();
}

void PlatformIAPurchaser::OnInitializeFailed(platform::InitializationFailureReason reason) {
    Log::Error("OnInitializeFailed InitializationFailureReason:{}", platform::ToString(reason));
    InvokeOnInitializeFailed(MapFailure(reason));
}

// A request that cannot be started is answered at once with the failure event, so the caller is
// not left waiting: PurchasingUnavailable before the store is ready, ProductUnavailable when the
// id is unknown or the product is not for sale at the moment.
void PlatformIAPurchaser::TriggerBuyRequest(std::string_view productId) {
    if (!IsInitialized()) {
        InvokeOnItemPurchaseFailed(productId, IAItemPurchaseFailureReason::PurchasingUnavailable);
        Log::Info("BuyProductID FAIL. Not initialized.");
        return;
    }
    const platform::StoreProduct* product = m_StoreController->WithID(productId);
    if (product != nullptr && product->availableToPurchase) {
        Log::Info("Purchasing product asychronously: '{}'", product->definition.id);
        // Only starts the purchase; no success is reported here, since the goods are due when the
        // store calls ProcessPurchase.
        m_StoreController->InitiatePurchase(*product);
        return;
    }
    InvokeOnItemPurchaseFailed(productId, IAItemPurchaseFailureReason::ProductUnavailable);
    Log::Info("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
}

platform::PurchaseProcessingResult PlatformIAPurchaser::ProcessPurchase(const platform::StoreProduct& product) {
    const std::string id = product.definition.id;
    if (HasProduct(id)) {
        Log::Info("ProcessPurchase: PASS. Product: '{}'", id);
        // The transaction ID goes along because the product id alone cannot tell a second purchase
        // of the same consumable from one transaction delivered twice.
        InvokeOnItemPurchaseSucceeded(id, product.transactionID);
    } else {
        Log::Info("ProcessPurchase: FAIL. Unrecognized product: '{}'", id);
        InvokeOnItemPurchaseFailed(id, IAItemPurchaseFailureReason::ProductUnavailable);
    }
    // The currency is granted here and now (or was, for a transaction delivered again);
    // nothing stays pending with the store.
    return platform::PurchaseProcessingResult::Complete;
}

void PlatformIAPurchaser::OnPurchaseFailed(const platform::StoreProduct& product,
                                           platform::PurchaseFailureReason reason) {
    const std::string id = product.definition.storeSpecificId;
    Log::Info("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}",
              id, platform::ToString(reason));
    InvokeOnItemPurchaseFailed(id, MapFailure(reason));
}

// Translates the store's reasons one to one, except that DuplicateTransaction is reported as
// Unknown. The switch has no default, so compilers that check enum switches can point out a newly
// added reason; the return after it catches values outside the enumerators.
IAItemPurchaseFailureReason PlatformIAPurchaser::MapFailure(platform::PurchaseFailureReason reason) {
    using R = platform::PurchaseFailureReason;
    switch (reason) {
        case R::PurchasingUnavailable: return IAItemPurchaseFailureReason::PurchasingUnavailable;
        case R::ExistingPurchasePending: return IAItemPurchaseFailureReason::ExistingPurchasePending;
        case R::ProductUnavailable: return IAItemPurchaseFailureReason::ProductUnavailable;
        case R::SignatureInvalid: return IAItemPurchaseFailureReason::SignatureInvalid;
        case R::UserCancelled: return IAItemPurchaseFailureReason::UserCancelled;
        case R::PaymentDeclined: return IAItemPurchaseFailureReason::PaymentDeclined;
        case R::DuplicateTransaction:
        case R::Unknown: return IAItemPurchaseFailureReason::Unknown;
    }
    return IAItemPurchaseFailureReason::Unknown;
}

// Works like the overload above: the named reasons map to their namesakes, and any other value
// ends up as Unknown.
IAPurchaserInitializationFailureReason PlatformIAPurchaser::MapFailure(platform::InitializationFailureReason reason) {
    using R = platform::InitializationFailureReason;
    switch (reason) {
        case R::PurchasingUnavailable: return IAPurchaserInitializationFailureReason::PurchasingUnavailable;
        case R::NoProductsAvailable: return IAPurchaserInitializationFailureReason::NoProductsAvailable;
        case R::AppNotKnown: return IAPurchaserInitializationFailureReason::AppNotKnown;
    }
    return IAPurchaserInitializationFailureReason::Unknown;
}

}  // namespace Tovaro::IAP
