#pragma once
// An owned item that can also be equipped: alone, or to a parent item (a castle's nodes
// are equipped to the castle). Where it is equipped is a storage record, kept by the
// category in Category mode and by the item itself otherwise.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "modules/storage/ListStorageItem.h"
#include "modules/store/Category.h"
#include "modules/store/LifeTime.h"

namespace Tovaro::Store {

class EquipableInstance;
class UpgradeVG;

class Equipable : public LifeTime {
public:
    Equipable(std::string Name, bool MultipleInstances);
    ~Equipable() override;

    // The parent a pending upgrade purchase is to equip the bought item to.
    Equipable* EquipOn = nullptr;
    std::vector<UpgradeVG*> Upgrades;
    std::vector<Equipable*> SubEquipables;
    std::vector<Equipable*> ParentEquipables;
    // Manual and Parent modes: the names this item is equipped to.
    Storage::ListStorageItem<std::string> EquipStorage;
    bool HasMultipleInstances;

    virtual bool Equip();
    // Records that the item is equipped to val (internal).
    virtual bool Equip(std::string_view val);
    virtual bool Equip(Equipable& parent);
    // Parent mode: takes the parent's other children off it (internal).
    virtual void UnequipBrothersByParent(Equipable& parent);
    // None when there is no such category.
    virtual std::optional<std::vector<Equipable*>> GetSubEquipables(std::string_view CategoryName);
    // All of them when c is none.
    virtual std::vector<Equipable*> GetSubEquipables(Category* c);
    virtual std::vector<UpgradeVG*> GetUpgrades();
    virtual std::vector<UpgradeVG*> GetUpgrades(Category* c);
    virtual std::vector<Equipable*> GetSubEquipablesAndUpgrades(Category* c);
    virtual bool Unequip();
    virtual bool IsEquiped();
    virtual bool CanEquip(Equipable& parent);
    PurchaseableVirtualItem& Give() override;

    // The record test and removal for one name (internal).
    virtual bool IsEquiped(std::string_view val);
    virtual bool Unequip(std::string_view val);

    bool CanEquip();
    bool IsEquiped(Equipable& parent) { return IsEquiped(std::string_view(parent.Name)); }
    // Removes the record for the parent without testing it first.
    bool Unequip(Equipable& parent) { return Unequip(std::string_view(parent.Name)); }

    void DefineUpgrade(UpgradeVG& upgrade);
    void DefineSubEquipable(Equipable& equipable);
    bool hasSubEquipable(const PurchaseableVirtualItem& item) const;
    bool hasUpgrade(const PurchaseableVirtualItem& item) const;
    bool hasInstance(const PurchaseableVirtualItem& item);
    const std::vector<Equipable*>& GetSubEquipables() const { return SubEquipables; }

    UpgradeVG* GetFirstUpgrade() const;
    // The upgrade recorded as equipped to this item, or none.
    UpgradeVG* GetCurrentUpgrade();
    Equipable* GetCurrentSubEquiped(Category* cat);
    Equipable* GetCurrentSubEquiped(std::string_view CategoryName);

    // Built from the balance on first use: one instance per owned unit.
    const std::vector<EquipableInstance*>& GetInstances();
    EquipableInstance* GetEquipedInstance(Equipable& parent);
    EquipableInstance* GetEquipedInstance();
    // Drops the list (a server load changed the balances); rebuilt on next use.
    void ClearInstances();
    // The instance that stands for a unit just added to the balance.
    EquipableInstance& InstanceForNewUnit();

    EquipModeType GetEffectiveEquipMode() const;

protected:
    bool ForbiddenOn(Equipable& parent) const;
    void WarnConnectedToSeveral() const;

private:
    EquipableInstance& AppendInstance();

    bool instancesBuilt_ = false;
    std::vector<EquipableInstance*> instanceList_;
    std::vector<std::unique_ptr<EquipableInstance>> instances_;
    // Instances dropped by ClearInstances stay alive: callers may still hold them, and
    // their replacements take over their names in the registries.
    std::vector<std::unique_ptr<EquipableInstance>> retired_;
    // A server load replaces the balances the instances were built from.
    engine::ScopedConnection keysDeleted_;
};

}  // namespace Tovaro::Store
