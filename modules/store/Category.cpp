/*
 * Keeps a category registered by name for as long as it lives and turns its stored equip record, a
 * plain name, back into a live item of the group.
 */
#include "modules/store/Category.h"

#include "modules/store/CategoriesManager.h"
#include "modules/store/Equipable.h"
#include "modules/store/PurchaseableVirtualItem.h"

namespace Tovaro::Store {

// EquipStorage is built from the member Name, not the moved-from parameter, so Name must stay
// declared before it.
Category::Category(std::string name, EquipModeType mode)
    : Name(std::move(name)), EquipMode(mode), EquipStorage(Name + ".equip") {
    CategoriesManager::AddCategory(*this);
}

Category::~Category() { CategoriesManager::ForgetCategory(*this); }

void Category::AddPurchaseableVirtualItem(PurchaseableVirtualItem& item) { PVIs.Put(item.GetName(), &item); }

void Category::RemovePurchaseableVirtualItem(PurchaseableVirtualItem& item) { PVIs.EraseIfSame(item.GetName(), &item); }

Equipable* Category::GetEquipedItem() {
    const std::string equipped = EquipStorage.Get();
    if (equipped.empty()) return nullptr;
    // An item of the group that is not an Equipable fails the cast and gives null.
    return dynamic_cast<Equipable*>(PVIs.Get(equipped));
}

}  // namespace Tovaro::Store
