/*
 * Gives a single copy its own equip record and checks by overriding those parts of Equipable, and
 * sends lookups of children and upgrades to the root.
 */
#pragma once
// One separately equippable copy of a multi-instance equipable, named "<root>.<index>",
// with a balance and an equip record of its own.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "modules/store/Equipable.h"

namespace Tovaro::Store {

class EquipableInstance : public Equipable {
public:
    EquipableInstance(Equipable& root, int32_t index);

    // Zero-based position in the root's list when the copy was created.
    int32_t Index;
    // Relies on the constructor's entry staying first in ParentEquipables.
    Equipable& GetRoot() const { return *ParentEquipables.front(); }

    using Equipable::CanEquip;
    using Equipable::Equip;
    using Equipable::GetSubEquipables;
    using Equipable::GetUpgrades;
    using Equipable::IsEquiped;
    using Equipable::Unequip;

    // An override hides the other base overloads of its name, so without the using lines above
    // Equip() could not be called on an EquipableInstance.
    bool Equip(std::string_view val) override;
    bool CanEquip(Equipable& parent) override;
    bool Equip(Equipable& parent) override;
    void UnequipBrothersByParent(Equipable& parent) override;
    bool IsEquiped() override;
    bool Unequip() override;
    bool IsEquiped(std::string_view val) override;
    bool Unequip(std::string_view val) override;

    std::optional<std::vector<Equipable*>> GetSubEquipables(std::string_view CategoryName) override;
    std::vector<Equipable*> GetSubEquipables(Category* c) override;
    std::vector<UpgradeVG*> GetUpgrades() override;
    std::vector<UpgradeVG*> GetUpgrades(Category* c) override;
};

}  // namespace Tovaro::Store
