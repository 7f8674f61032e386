/*
 * Holds the store-independent parts: names for failure reasons, the product list, lookup by id and
 * the one process-wide slot for the store in use. The slot is filled with a sandbox on first
 * request unless another store was installed before.
 */
#include "platform/sandbox/InAppStore.h"

#include <algorithm>

#include "platform/sandbox/SandboxStore.h"

namespace platform {

const char* ToString(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
    }
    // Reached only by a value outside the enumeration.
    return "Unknown";
}

const char* ToString(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

PurchaseConfiguration& PurchaseConfiguration::AddProduct(std::string id, ProductType type) {
    auto it = std::find_if(products_.begin(), products_.end(), [&](auto& p) { return p.id == id; });
    if (it != products_.end()) {
        // The entry keeps its place in the list, so ids stay unique and the order is that of first
        // addition.
        it->type = type;
        return *this;
    }
    // The store-specific id starts out equal to the game's id.
    products_.push_back(ProductDefinition{id, id, type});
    return *this;
}

// The pointer leads into the controller's own list and holds only while that list is unchanged; an
// unknown id gives null.
const StoreProduct* StoreController::WithID(std::string_view id) const {
    for (auto& p : Products())
        if (p.definition.id == id) return &p;
    return nullptr;
}

namespace {
std::shared_ptr<InAppStore>& CurrentSlot() {
    // Built on first use, so it is ready even when called during static initialisation.
    static std::shared_ptr<InAppStore> current;
    return current;
}
}  // namespace

std::shared_ptr<InAppStore> InAppStore::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_shared<sandbox::SandboxStore>();
    return slot;
}

// Installing null empties the slot, and the next Current call then creates a new sandbox. Callers
// still holding the old store keep it alive.
void InAppStore::SetCurrent(std::shared_ptr<InAppStore> store) { CurrentSlot() = std::move(store); }

}  // namespace platform
