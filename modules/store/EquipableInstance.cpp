/*
 * Equips one copy of a multi-instance item: the record belongs to the copy, while the definitions
 * of children and upgrades are read from its root. Equip(parent) checks balances and relations,
 * clears rival copies in Parent mode, tells the listeners and then writes the record. The
 * constructor stores the root as first parent, and the rest of the code relies on finding it
 * there.
 */
#include "modules/store/EquipableInstance.h"

#include "modules/store/Events.h"
#include "modules/store/UpgradeVG.h"
#include "platform/Log.h"

namespace Tovaro::Store {

// Index 2 of "tower" is named "tower.2"; the false keeps a copy from having instances of its own.
EquipableInstance::EquipableInstance(Equipable& root, int32_t index)
    : Equipable(root.Name + "." + std::to_string(index), false), Index(index) {
    SetCategory(root.GetCategory());
    ParentEquipables.push_back(&root);
}

// An instance's own list is its record in every mode; in Category mode the category's
// record is kept as well so the category still has one equipped entry.
bool EquipableInstance::Equip(std::string_view val) {
    if (GetEffectiveEquipMode() == EquipModeType::Category) {
        Category* category = GetCategory();
        for (auto* item : category->GetPVIs()) {
            auto* other = dynamic_cast<Equipable*>(item);
            if (other != nullptr && other != this) other->Unequip();
        }
        // For a copy equipped without naming a parent, val is the root's name, so the category's
        // record names the root.
        category->EquipStorage.Set(std::string(val));
        category->EquipStorage.Save();
    }
    if (!EquipStorage.Contains(std::string(val))) EquipStorage.Add(std::string(val));
    EquipStorage.Save();
    return true;
}

bool EquipableInstance::IsEquiped(std::string_view val) { return EquipStorage.Contains(std::string(val)); }

bool EquipableInstance::Unequip(std::string_view val) {
    EquipStorage.Remove(std::string(val));
    EquipStorage.Save();
    return true;
}

// Exactly one recorded name counts as equipped; none or several both give false.
bool EquipableInstance::IsEquiped() { return EquipStorage.Count() == 1; }

bool EquipableInstance::Unequip() {
    if (!IsEquiped()) return false;
    EquipStorage.Clear();
    return true;
}

bool EquipableInstance::CanEquip(Equipable& parent) {
    if (parent.Inventory.GetBalance() <= 0) {
        platform::Log::Warning("Forbidden equipment, Tried to equip `{}` to `{}` while `{}`.Inventory.Balance=0;",
                               Name, parent.Name, parent.Name);
        return false;
    }
    // A parent with several instances is accepted only when it is the root that currently lists
    // this copy. A copy dropped by ClearInstances is no longer listed and is refused.
    if (parent.HasMultipleInstances && !parent.hasInstance(*this)) {
        platform::Log::Warning("Forbidden equipment, Tried to equip `{}` to `{}` as instance while it's not defined like this;",
                               Name, parent.Name);
        return false;
    }
    return Inventory.GetBalance() > 0 && !IsEquiped(parent);
}

bool EquipableInstance::Equip(Equipable& parent) {
    if (!CanEquip(parent)) return false;
    Equipable& root = GetRoot();
    auto* parentInstance = dynamic_cast<EquipableInstance*>(&parent);
    if (parentInstance != nullptr) {
        // Relations are defined between roots, so putting "roof.0" on "castle.1" requires "roof"
        // to be defined on "castle". Upgrades are kept in a list of their own and need their own
        // test.
        Equipable& parentRoot = parentInstance->GetRoot();
        if (dynamic_cast<UpgradeVG*>(&root) != nullptr) {
            if (!parentRoot.hasUpgrade(root)) {
                platform::Log::Warning("Forbidden equipment, Tried to equip the upgrade `{}` to `{}` which is not allowed;",
                                       Name, parent.Name);
                return false;
            }
        } else if (!parentRoot.hasSubEquipable(root)) {
            return ForbiddenOn(parent);
        }
    }
    if (GetEffectiveEquipMode() == EquipModeType::Parent) UnequipBrothersByParent(parent);
    PurchaseableVirtualItem* notifiedParent = nullptr;
    // Listeners are given roots, not copies. The parent stays null when the target is not an
    // instance or is a copy of the same root.
    if (parentInstance != nullptr && &parentInstance->GetRoot() != &root) notifiedParent = &parentInstance->GetRoot();
    Events::InvokeItemEquiped(root, notifiedParent);
    // The record is written after the event, so listeners still see the earlier state.
    Equip(std::string_view(parent.Name));
    return true;
}

void EquipableInstance::UnequipBrothersByParent(Equipable& parent) {
    Equipable& root = GetRoot();
    for (auto* brother : parent.GetSubEquipablesAndUpgrades(GetCategory())) {
        // Other copies of the same root are left in place, as are brothers without instances.
        if (brother == &root || !brother->HasMultipleInstances) continue;
        for (auto* instance : brother->GetInstances())
            if (instance->IsEquiped(parent)) instance->Unequip(parent);
    }
}

// The lookups below go to the root, where children and upgrades are defined. GetSubEquipables()
// without arguments is not virtual and still reads the copy's own list.
std::optional<std::vector<Equipable*>> EquipableInstance::GetSubEquipables(std::string_view CategoryName) {
    return GetRoot().GetSubEquipables(CategoryName);
}

std::vector<Equipable*> EquipableInstance::GetSubEquipables(Category* c) { return GetRoot().GetSubEquipables(c); }

std::vector<UpgradeVG*> EquipableInstance::GetUpgrades() { return GetRoot().GetUpgrades(); }

std::vector<UpgradeVG*> EquipableInstance::GetUpgrades(Category* c) { return GetRoot().GetUpgrades(c); }

}  // namespace Tovaro::Store
