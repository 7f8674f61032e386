#pragma once
// The registries of everything that can be owned: catalogue items, those with a market
// price, and every balance. Also the owner of the catalogue objects made through Create,
// which live for the run. A thin face of the running engine's StoreState.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tovaro::Store {

class Category;
class Equipable;
class InventoryItem;
class MarketPurchases;
class PurchaseableVirtualItem;

class StoreManager {
public:
    StoreManager() = delete;

    // Makes a catalogue object (item, currency, category) that lives until the end of the
    // run; the object registers itself as its constructor says.
    template <class T, class... A>
    static T& Create(A&&... args) {
        auto object = std::make_shared<T>(std::forward<A>(args)...);
        T& ref = *object;
        Keep(std::move(object));
        return ref;
    }

    static PurchaseableVirtualItem* GetPurchaseableVirtualItem(std::string_view Name);
    static InventoryItem* GetInventoryItem(std::string_view Name);
    static void AddPurchaseableVirtualItem(PurchaseableVirtualItem& item);
    static void AddInventoryItem(InventoryItem& item);
    // An item already in the market list is not added twice.
    static void AddMarketItem(PurchaseableVirtualItem& item);

    static Equipable* GetEquipedItemOfCategory(Category& category);
    static Equipable* GetEquipedItemOfCategory(std::string_view name);

    static std::vector<PurchaseableVirtualItem*> GetMarketPurchasableItems();
    static std::vector<PurchaseableVirtualItem*> GetPurchaseableVirtualItems();
    static std::vector<InventoryItem*> GetInventoryItems();

    // The receiver of market buys for the run (the in-app purchase module registers one);
    // none until then.
    static void SetMarketPurchases(std::shared_ptr<MarketPurchases> market);
    static MarketPurchases* GetMarketPurchases();

    // Destructors of registered objects take themselves out.
    static void ForgetPurchaseableVirtualItem(const PurchaseableVirtualItem& item);
    static void ForgetInventoryItem(const InventoryItem& item);

private:
    static void Keep(std::shared_ptr<void> object);
};

}  // namespace Tovaro::Store
