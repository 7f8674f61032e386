/*
 * Holds the products offered through the platform's in-app store and turns its purchase results
 * into events and payments. Products are gathered before initialization, by hand or from the
 * market items; after that the list is closed. A derived purchaser reports results through the
 * Invoke methods: a success finds its product by name, drops out if the transaction is already
 * recorded, and otherwise tells the listeners, delivers the linked item and records the
 * transaction. The purchaser in use and the listeners belong to the run's IAPState, so they
 * outlast a swap of purchasers.
 */
#include "modules/iap/TovaroIAPurchaser.h"

#include <algorithm>

#include "modules/iap/DeliveredTransactions.h"
#include "modules/iap/IAPMarket.h"
#include "modules/store/ItemMarketPrice.h"
#include "modules/store/LifeTime.h"
#include "modules/store/PurchaseableVirtualItem.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"
#include "platform/PrefsStore.h"

namespace Tovaro::IAP {

const char* ToString(IAPurchaserInitializationFailureReason reason) {
    switch (reason) {
        case IAPurchaserInitializationFailureReason::Unknown: return "Unknown";
        case IAPurchaserInitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case IAPurchaserInitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
        case IAPurchaserInitializationFailureReason::AppNotKnown: return "AppNotKnown";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. With no default
    // case, compilers can warn when a new enumerator is left out of the switch.
    return "Unknown";
}

const char* ToString(IAItemPurchaseFailureReason reason) {
    switch (reason) {
        case IAItemPurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case IAItemPurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case IAItemPurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case IAItemPurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
        case IAItemPurchaseFailureReason::UserCancelled: return "UserCancelled";
        case IAItemPurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case IAItemPurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

TovaroIAPurchaser* TovaroIAPurchaser::Instance() {
    IAPState* state = engine::FindRunService<IAPState>();
    return state != nullptr ? state->Purchaser.get() : nullptr;
}

void TovaroIAPurchaser::Install(std::shared_ptr<TovaroIAPurchaser> purchaser) {
    engine::RunService<IAPState>().Purchaser = std::move(purchaser);
    // The store's market prices buy through this module from now on.
    if (Store::StoreManager::GetMarketPurchases() == nullptr)
        Store::StoreManager::SetMarketPurchases(std::make_shared<IAPMarket>());
}

void TovaroIAPurchaser::AddProduct(TovaroIAPProduct Item) {
    if (IsInitialized()) {
        platform::Log::Warning("Can not add products to purchaser after initialization");
        return;
    }
    // Duplicates are dropped silently: with "gems" in the list at 1.99, adding "gems" at 2.99
    // changes nothing. Names thus stay unique, which lookup by name relies on.
    if (HasProduct(Item.GetName())) return;
    products_.push_back(std::move(Item));
}

bool TovaroIAPurchaser::HasProduct(std::string_view name) const {
    return std::any_of(products_.begin(), products_.end(), [&](auto& p) { return p.GetName() == name; });
}

// The pointer leads into products_, so an AddProduct that makes the vector grow invalidates it;
// look the product up again instead of keeping it.
TovaroIAPProduct* TovaroIAPurchaser::GetProduct(std::string_view name) {
    for (auto& p : products_)
        if (p.GetName() == name) return &p;
    return nullptr;
}

// Must run before initialization, or AddProduct refuses each item with a warning. When two items
// share a market name, only the first is linked to a product.
void TovaroIAPurchaser::DefineMarketItemsAsProducts() {
    for (auto* item : Store::StoreManager::GetMarketPurchasableItems()) {
        Store::ItemMarketPrice* price = item->GetMarketItemPrice();
        if (price == nullptr) continue;  // its prices were reset after it joined the market list
        // The item's class decides: a LifeTime, or a class derived from it, is sold as
        // nonconsumable, anything else as consumable.
        const auto type = dynamic_cast<Store::LifeTime*>(item) != nullptr ? TovaroIAPProductType::Nonconsumable
                                                                           : TovaroIAPProductType::Consumable;
        TovaroIAPProduct product(type, price->Name, price->Price);
        product.LinkToPurchaseableVirtualItem(item);
        AddProduct(std::move(product));
    }
}

void TovaroIAPurchaser::InvokeOnInitialized() { OnPurchaserInitialized.Invoke(); }

void TovaroIAPurchaser::InvokeOnInitializeFailed(IAPurchaserInitializationFailureReason reason) {
    OnPurchaserInitializeFailed.Invoke(reason);
}

void TovaroIAPurchaser::InvokeOnItemPurchaseSucceeded(std::string_view Name, std::string_view transactionID) {
    TovaroIAPProduct* product = GetProduct(Name);
    if (product == nullptr) {
        platform::Log::Warning("Purchase succeeded for unknown product `{}`", Name);
        return;
    }
    // Without a transaction ID a repeat can't be recognised, so each such success is announced and
    // paid.
    if (!transactionID.empty() && DeliveredTransactions::Contains(transactionID)) {
        platform::Log::Info("Purchase {} of `{}` was paid before; acknowledged without paying again", transactionID,
                            Name);
        return;
    }
    platform::PrefsStore::Transaction together(platform::PrefsStore::Device());
    // A listener may not add products, but keep the item apart from the vector anyway.
    Store::PurchaseableVirtualItem* item = product->PVI();
    OnItemPurchaseSucceeded.Invoke(*product);
    if (item != nullptr) item->DeliverMarketPurchase();
    if (!transactionID.empty()) DeliveredTransactions::Remember(transactionID);
}

// Unlike a success, a failure for an unknown name is still announced, with a null product that
// listeners must test for.
void TovaroIAPurchaser::InvokeOnItemPurchaseFailed(std::string_view Name, IAItemPurchaseFailureReason reason) {
    OnItemPurchaseFailed.Invoke(GetProduct(Name), reason);
}

}  // namespace Tovaro::IAP
