#include "modules/store/StoreManager.h"

#include "modules/iap/TovaroIAPurchaser.h"
#include "modules/store/CategoriesManager.h"
#include "modules/store/Category.h"
#include "modules/store/Events.h"
#include "modules/store/PurchaseableVirtualItem.h"
#include "modules/store/StoreState.h"
#include "modules/store/VirtualCurrenciesManager.h"

namespace Tovaro::Store {

StoreState& StoreState::Get() {
    static StoreState* state = std::make_unique<StoreState>().release();
    return *state;
}

void StoreManager::Keep(std::shared_ptr<void> object) { StoreState::Get().Owned.push_back(std::move(object)); }

PurchaseableVirtualItem* StoreManager::GetPurchaseableVirtualItem(std::string_view Name) {
    return StoreState::Get().PVIs.Get(Name);
}

InventoryItem* StoreManager::GetInventoryItem(std::string_view Name) { return StoreState::Get().InventoryItems.Get(Name); }

void StoreManager::AddPurchaseableVirtualItem(PurchaseableVirtualItem& item) {
    StoreState::Get().PVIs.Put(item.GetName(), &item);
}

void StoreManager::AddInventoryItem(InventoryItem& item) { StoreState::Get().InventoryItems.Put(item.GetName(), &item); }

void StoreManager::AddMarketItem(PurchaseableVirtualItem& item) {
    auto& market = StoreState::Get().MarketPVIs;
    if (market.Get(item.GetName()) == &item) return;
    market.Put(item.GetName(), &item);
}

Equipable* StoreManager::GetEquipedItemOfCategory(Category& category) { return category.GetEquipedItem(); }

Equipable* StoreManager::GetEquipedItemOfCategory(std::string_view name) {
    Category* c = CategoriesManager::GetCategory(name);
    return c == nullptr ? nullptr : c->GetEquipedItem();
}

std::vector<PurchaseableVirtualItem*> StoreManager::GetMarketPurchasableItems() {
    return StoreState::Get().MarketPVIs.List();
}

std::vector<PurchaseableVirtualItem*> StoreManager::GetPurchaseableVirtualItems() { return StoreState::Get().PVIs.List(); }

std::vector<InventoryItem*> StoreManager::GetInventoryItems() { return StoreState::Get().InventoryItems.List(); }

void StoreManager::ForgetPurchaseableVirtualItem(const PurchaseableVirtualItem& item) {
    auto& s = StoreState::Get();
    s.PVIs.EraseIfSame(item.GetName(), &item);
    s.MarketPVIs.EraseIfSame(item.GetName(), &item);
}

void StoreManager::ForgetInventoryItem(const InventoryItem& item) {
    StoreState::Get().InventoryItems.EraseIfSame(item.GetName(), &item);
}

void StoreManager::ResetForTesting() {
    IAP::TovaroIAPurchaser::ResetForTesting();
    auto& s = StoreState::Get();
    s.PVIs.Clear();
    s.MarketPVIs.Clear();
    s.InventoryItems.Clear();
    s.Currencies.Clear();
    s.Categories.Clear();
    Events::ClearForTesting();
    // Newest first, so nothing outlives what it was made from.
    auto owned = std::move(s.Owned);
    s.Owned.clear();
    while (!owned.empty()) owned.pop_back();
}

}  // namespace Tovaro::Store
