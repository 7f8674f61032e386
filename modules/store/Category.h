#pragma once
// A named group of catalogue items with an equip mode and its own listeners, which run
// after the store-wide ones. In Category mode one item of the whole group is equipped,
// recorded under "<name>.equip".
#include <string>
#include <string_view>
#include <vector>

#include "modules/storage/StringStorageItem.h"
#include "modules/store/NamedRegistry.h"
#include "modules/store/StoreDelegates.h"

namespace Tovaro::Store {

class Equipable;
class PurchaseableVirtualItem;

enum class EquipModeType { Manual = 0, Parent = 1, Category = 2 };

class Category {
public:
    Category(std::string name, EquipModeType mode);
    virtual ~Category();
    Category(const Category&) = delete;
    Category& operator=(const Category&) = delete;

    std::string Name;
    EquipModeType EquipMode;
    ItemPurchased OnItemPurchased;
    ItemEquiped OnItemEquiped;
    // Category mode: the name of the one equipped item, or empty.
    Storage::StringStorageItem EquipStorage;

    EquipModeType GetEquipMode() const { return EquipMode; }
    void AddPurchaseableVirtualItem(PurchaseableVirtualItem& item);
    void RemovePurchaseableVirtualItem(PurchaseableVirtualItem& item);
    std::vector<PurchaseableVirtualItem*> GetPurchaseableVirtualItems() const { return PVIs.List(); }
    std::vector<PurchaseableVirtualItem*> GetPVIs() const { return PVIs.List(); }
    PurchaseableVirtualItem* GetItem(std::string_view name) const { return PVIs.Get(name); }
    // The item named by the record, when it is an equipable of this category.
    Equipable* GetEquipedItem();

    void InvokeItemPurchased(PurchaseableVirtualItem& item) { OnItemPurchased.Invoke(item); }
    void InvokeItemEquiped(PurchaseableVirtualItem& item, PurchaseableVirtualItem* parent) {
        OnItemEquiped.Invoke(item, parent);
    }

    const std::string& GetName() const { return Name; }
    virtual std::string ToString() const { return Name; }

private:
    NamedRegistry<PurchaseableVirtualItem> PVIs;
};

}  // namespace Tovaro::Store
