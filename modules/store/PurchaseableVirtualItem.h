#pragma once
// The base of every catalogue item: something the player can own, with zero or more
// prices and an optional category. Registers itself in StoreManager under its name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "modules/store/InventoryItem.h"
#include "modules/store/ItemPrice.h"
#include "modules/store/StoreDelegates.h"

namespace Tovaro::Store {

class Category;
class ItemMarketPrice;
class ItemVirtualPrice;
class VirtualCurrency;

class PurchaseableVirtualItem {
public:
    explicit PurchaseableVirtualItem(std::string name);
    virtual ~PurchaseableVirtualItem();
    PurchaseableVirtualItem(const PurchaseableVirtualItem&) = delete;
    PurchaseableVirtualItem& operator=(const PurchaseableVirtualItem&) = delete;

    std::string Name;
    // How many the player owns, keyed by Name.
    InventoryItem Inventory;
    PricesConnectionType PricesConnection = PricesConnectionType::Or;
    // Hears only this item's purchases, after the store-wide listeners.
    ItemPurchased OnItemPurchased;

    virtual std::string ToString() const { return Name; }
    virtual bool CanBuy();
    virtual void Buy(ItemPrice& price);
    virtual void Buy();
    virtual PurchaseableVirtualItem& Give();

    bool CanBuy(VirtualCurrency& currency);
    bool CanBuy(ItemPrice& price) { return price.CanConsume(); }
    void Buy(TransactionType type);
    void Buy(VirtualCurrency& currency);

    const std::string& GetName() const { return Name; }
    InventoryItem& GetInventory() { return Inventory; }
    Category* GetCategory() const { return category_; }
    // Leaves the current category, if any, and joins the new one.
    PurchaseableVirtualItem& SetCategory(Category* category);

    // Refused (with a warning, answering none) when a price of that name, a second market
    // price or a second price in the same currency is already there.
    PurchaseableVirtualItem* AddPrice(std::unique_ptr<ItemPrice> Price);
    PurchaseableVirtualItem& AddPrice(float Price);
    PurchaseableVirtualItem& AddPrice(std::string Name, float Price);
    PurchaseableVirtualItem& AddPrice(VirtualCurrency& Currency, int32_t Price);
    void ResetPricesList();
    std::vector<ItemPrice*> GetPricesList() const;
    ItemPrice* GetPrice(std::string_view name) const;
    ItemMarketPrice* GetMarketItemPrice() const;
    ItemVirtualPrice* GetVitualCurrencyItemPrice() const;
    PurchaseableVirtualItem& SetPricesConnectionType(PricesConnectionType Type);

    // Never takes the last unit: answers false and changes nothing below a balance of 2.
    bool Take();

    void InvokeItemPurchased();

    // The store reports its market price paid: completes the buy waiting for it, or,
    // when none waits (the purchase was started before a restart), pays as that buy would.
    void DeliverMarketPurchase();

protected:
    // Raises the balance; the item-purchased notifications follow from the item's own
    // balance-changed notification.
    void Purchase(int32_t amount = 1);

    // Buy with one price, finishing with `completion` once the price reports it was paid.
    // One registration per price, so a payment that arrives after an earlier cancelled
    // attempt still completes one purchase only.
    void BuyWith(ItemPrice& price, std::function<void(ItemPrice&)> completion);
    void TakeOffCompletion(ItemPrice& price);
    // What a completed buy with this price gives.
    virtual void Paid(ItemPrice& price);


private:
    Category* category_ = nullptr;
    std::vector<std::unique_ptr<ItemPrice>> prices_;
    std::vector<std::pair<const ItemPrice*, engine::Connection>> completions_;
};

}  // namespace Tovaro::Store
