/*
 * Keeps the registries of catalogue items, market items and balances inside the running engine's
 * StoreState and holds no data of its own. Items add themselves when built and call the Forget
 * function when destroyed; since the registries hold plain pointers, that pairing keeps the
 * entries valid. Get makes the state on first use, while IfAny only looks for it, so code that
 * runs during teardown must use IfAny.
 */
#include "modules/store/StoreManager.h"

#include "engine/RunServices.h"
#include "modules/store/CategoriesManager.h"
#include "modules/store/Category.h"
#include "modules/store/Events.h"
#include "modules/store/MarketPurchases.h"
#include "modules/store/PurchaseableVirtualItem.h"
#include "modules/store/StoreState.h"
#include "modules/store/VirtualCurrenciesManager.h"

namespace Tovaro::Store {

StoreState& StoreState::Get() { return engine::RunService<StoreState>(); }

StoreState* StoreState::IfAny() { return engine::FindRunService<StoreState>(); }

// The void pointer still destroys the object as its real type, because Create made it with
// make_shared. Objects are appended in order of creation, which the StoreState destructor relies
// on when it releases from the back.
void StoreManager::Keep(std::shared_ptr<void> object) { StoreState::Get().Owned.push_back(std::move(object)); }

void StoreManager::SetMarketPurchases(std::shared_ptr<MarketPurchases> market) {
    StoreState::Get().Market = std::move(market);
}
MarketPurchases* StoreManager::GetMarketPurchases() { return StoreState::Get().Market.get(); }

PurchaseableVirtualItem* StoreManager::GetPurchaseableVirtualItem(std::string_view Name) {
    return StoreState::Get().PVIs.Get(Name);
}

InventoryItem* StoreManager::GetInventoryItem(std::string_view Name) { return StoreState::Get().InventoryItems.Get(Name); }

void StoreManager::AddPurchaseableVirtualItem(PurchaseableVirtualItem& item) {
    StoreState::Get().PVIs.Put(item.GetName(), &item);
}

void StoreManager::AddInventoryItem(InventoryItem& item) { StoreState::Get().InventoryItems.Put(item.GetName(), &item); }

// Another item under the same name takes over the older one's place in the list.
void StoreManager::AddMarketItem(PurchaseableVirtualItem& item) {
    auto& market = StoreState::Get().MarketPVIs;
    if (market.Get(item.GetName()) == &item) return;
    market.Put(item.GetName(), &item);
}

Equipable* StoreManager::GetEquipedItemOfCategory(Category& category) { return category.GetEquipedItem(); }

Equipable* StoreManager::GetEquipedItemOfCategory(std::string_view name) {
    Category* c = CategoriesManager::GetCategory(name);
    // An unknown category answers null instead of failing.
    return c == nullptr ? nullptr : c->GetEquipedItem();
}

std::vector<PurchaseableVirtualItem*> StoreManager::GetMarketPurchasableItems() {
    return StoreState::Get().MarketPVIs.List();
}

std::vector<PurchaseableVirtualItem*> StoreManager::GetPurchaseableVirtualItems() { return StoreState::Get().PVIs.List(); }

std::vector<InventoryItem*> StoreManager::GetInventoryItems() { return StoreState::Get().InventoryItems.List(); }

void StoreManager::ForgetPurchaseableVirtualItem(const PurchaseableVirtualItem& item) {
    // Get could make a fresh state just for an object that is leaving.
    StoreState* s = StoreState::IfAny();
    if (s == nullptr) return;
    s->PVIs.EraseIfSame(item.GetName(), &item);
    // An item that never had a market price is not found here, and nothing happens.
    s->MarketPVIs.EraseIfSame(item.GetName(), &item);
}

void StoreManager::ForgetInventoryItem(const InventoryItem& item) {
    if (StoreState* s = StoreState::IfAny()) s->InventoryItems.EraseIfSame(item.GetName(), &item);
}

}  // namespace Tovaro::Store
