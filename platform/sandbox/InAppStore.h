#pragma once
// The platform's in-app store as the game sees it: a purchase configuration of products
// by id and type, an initialisation that answers once through a listener, purchases and
// their success and failure callbacks. Every answer arrives on the main thread, never
// from inside the call that caused it. This machine has no real store; the sandbox
// (SandboxStore) stands in for it, and a real build swaps the implementation.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ProductType { Consumable, NonConsumable };

struct ProductDefinition {
    std::string id;
    std::string storeSpecificId;
    ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
    double localizedPrice = 0.0;
    std::string isoCurrencyCode;
    std::string localizedPriceString;
    std::string localizedTitle;
    std::string localizedDescription;
};

struct StoreProduct {
    ProductDefinition definition;
    bool availableToPurchase = false;
    ProductMetadata metadata;
    // Set on a product handed to ProcessPurchase: the store's id of that one purchase,
    // the same each time the store delivers it again.
    std::string transactionID;
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};

// The listener's answer to a processed purchase.
enum class PurchaseProcessingResult { Complete, Pending };

const char* ToString(InitializationFailureReason reason);
const char* ToString(PurchaseFailureReason reason);

class PurchaseConfiguration {
public:
    // A second product with the same id replaces the first one's type.
    PurchaseConfiguration& AddProduct(std::string id, ProductType type);
    const std::vector<ProductDefinition>& Products() const { return products_; }

private:
    std::vector<ProductDefinition> products_;
};

// Handed to the listener once the store is initialised.
class StoreController {
public:
    virtual ~StoreController() = default;
    virtual const std::vector<StoreProduct>& Products() const = 0;
    const StoreProduct* WithID(std::string_view id) const;
    virtual void InitiatePurchase(const StoreProduct& product) = 0;
    // Finishes a purchase that the listener answered as pending.
    virtual void ConfirmPendingPurchase(const StoreProduct& product) = 0;
};

// Platform-specific extras; the game uses none.
class StoreExtensions {
public:
    virtual ~StoreExtensions() = default;
};

class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<StoreController> controller,
                               std::shared_ptr<StoreExtensions> extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    // Also called for purchases this listener did not start: one approved before the game
    // was closed and never acknowledged is delivered again after the next initialisation.
    // Complete acknowledges it; Pending keeps it until ConfirmPendingPurchase.
    virtual PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) = 0;
    virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) = 0;
};

class InAppStore {
public:
    virtual ~InAppStore() = default;

    // Answers once, later, through the listener; a listener that is gone by then is
    // simply not called.
    virtual void Initialize(std::weak_ptr<StoreListener> listener, PurchaseConfiguration configuration) = 0;
    // Stores that keep time of their own (the sandbox) move on by dt seconds; the frame
    // loop calls this once per frame.
    virtual void Update(double dt) { (void)dt; }

    // The store in use: the sandbox unless another was installed.
    static std::shared_ptr<InAppStore> Current();
    static void SetCurrent(std::shared_ptr<InAppStore> store);
};

}  // namespace platform
