#pragma once
// The adapter between the economy and the platform's in-app store: the product list and
// the four store-wide events. The purchaser in use is Instance; Activate installs one for
// the run (IAPState).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/RunServices.h"
#include "modules/iap/TovaroIAPProduct.h"

namespace Tovaro::IAP {

enum class IAPurchaserInitializationFailureReason {
    Unknown = 0,
    PurchasingUnavailable = 1,
    NoProductsAvailable = 2,
    AppNotKnown = 3
};

enum class IAItemPurchaseFailureReason {
    PurchasingUnavailable = 0,
    ExistingPurchasePending = 1,
    ProductUnavailable = 2,
    SignatureInvalid = 3,
    UserCancelled = 4,
    PaymentDeclined = 5,
    Unknown = 6
};

const char* ToString(IAPurchaserInitializationFailureReason reason);
const char* ToString(IAItemPurchaseFailureReason reason);

using Initialized = engine::Event<>;
using InitializeFailed = engine::Event<IAPurchaserInitializationFailureReason>;
using ItemPurchaseSucceeded = engine::Event<TovaroIAPProduct&>;
// item is none when the store named a product we do not have.
using ItemPurchaseFailed = engine::Event<TovaroIAPProduct*, IAItemPurchaseFailureReason>;

class TovaroIAPurchaser;

// The purchaser in use and the four store-wide events, for one run: a service of the
// running engine, so a fresh engine has no purchaser and no listeners.
struct IAPState {
    std::shared_ptr<TovaroIAPurchaser> Purchaser;
    Initialized OnPurchaserInitialized;
    InitializeFailed OnPurchaserInitializeFailed;
    ItemPurchaseSucceeded OnItemPurchaseSucceeded;
    ItemPurchaseFailed OnItemPurchaseFailed;
};

class TovaroIAPurchaser : public std::enable_shared_from_this<TovaroIAPurchaser> {
public:
    TovaroIAPurchaser() = default;
    virtual ~TovaroIAPurchaser() = default;
    TovaroIAPurchaser(const TovaroIAPurchaser&) = delete;
    TovaroIAPurchaser& operator=(const TovaroIAPurchaser&) = delete;

    // Makes a T the purchaser in use, and this module the store's receiver of market buys
    // (IAPMarket) for the run.
    template <class T, class... A>
    static T& Activate(A&&... args) {
        auto purchaser = std::make_shared<T>(std::forward<A>(args)...);
        T& ref = *purchaser;
        Install(std::move(purchaser));
        return ref;
    }
    static TovaroIAPurchaser* Instance();

    static constexpr engine::ServiceEvent<IAPState, &IAPState::OnPurchaserInitialized> OnPurchaserInitialized{};
    static constexpr engine::ServiceEvent<IAPState, &IAPState::OnPurchaserInitializeFailed> OnPurchaserInitializeFailed{};
    static constexpr engine::ServiceEvent<IAPState, &IAPState::OnItemPurchaseSucceeded> OnItemPurchaseSucceeded{};
    static constexpr engine::ServiceEvent<IAPState, &IAPState::OnItemPurchaseFailed> OnItemPurchaseFailed{};

    virtual void TriggerBuyRequest(std::string_view productId) = 0;
    virtual void InitializePurchaser() = 0;
    virtual bool IsInitialized() const = 0;

    // Refused with a warning once initialised; the first product of a name stays.
    void AddProduct(TovaroIAPProduct Item);
    bool HasProduct(std::string_view name) const;
    TovaroIAPProduct* GetProduct(std::string_view name);
    const std::vector<TovaroIAPProduct>& Products() const { return products_; }
    // Every catalogue item with a market price becomes a product.
    void DefineMarketItemsAsProducts();

protected:
    void InvokeOnInitialized();
    void InvokeOnInitializeFailed(IAPurchaserInitializationFailureReason reason);
    // Success listeners first, then the linked item is paid: the purchase it started, or
    // one it did not start (approved before a restart). A transaction paid before is
    // neither announced nor paid again; the payment and the record of its transaction
    // reach the disk together.
    void InvokeOnItemPurchaseSucceeded(std::string_view Name, std::string_view transactionID = {});
    void InvokeOnItemPurchaseFailed(std::string_view Name, IAItemPurchaseFailureReason reason);

private:
    static void Install(std::shared_ptr<TovaroIAPurchaser> purchaser);
    std::vector<TovaroIAPProduct> products_;
};

}  // namespace Tovaro::IAP
