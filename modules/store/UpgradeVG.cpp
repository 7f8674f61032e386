/*
 * Moves the player along a linked chain of levels. Upgrading buys the Next level and equips it
 * from a one-time purchase listener, so the equipping waits for payment however late it comes;
 * downgrading just equips Previous again. SetPrevious has to link the levels first.
 */
#include "modules/store/UpgradeVG.h"

#include "modules/store/EquipableInstance.h"
#include "modules/store/Events.h"

namespace Tovaro::Store {

UpgradeVG::UpgradeVG(std::string Name, bool MultipleInstances) : Equipable(std::move(Name), MultipleInstances) {}

// Owning the previous level comes first, then the usual price check. The first level has no such
// condition.
bool UpgradeVG::CanBuy() {
    if (Previous != nullptr && Previous->Inventory.GetBalance() == 0) return false;
    return Equipable::CanBuy();
}

bool UpgradeVG::Equip(Equipable& parent) {
    if (!CanEquip(parent)) return false;
    if (!parent.hasUpgrade(*this)) return ForbiddenOn(parent);
    if (GetEffectiveEquipMode() == EquipModeType::Parent) UnequipBrothersByParent(parent);
    Equip(std::string_view(parent.Name));
    Events::InvokeItemEquiped(*this, &parent);
    return true;
}

void UpgradeVG::UnequipBrothersByParent(Equipable& parent) {
    for (auto* brother : parent.GetUpgrades(GetCategory()))
        if (brother != this) brother->Unequip();
}

UpgradeVG& UpgradeVG::SetPrevious(UpgradeVG* prev) {
    Previous = prev;
    if (prev != nullptr) prev->Next = this;
    return *this;
}

void UpgradeVG::UpgradeTo(Equipable* parent) {
    // Checked before listening, so a level that cannot be bought leaves no listener waiting.
    if (Next == nullptr || !Next->CanBuy()) return;
    UpgradeVG* next = Next;
    // One listener however often the purchase is started: a market purchase may be
    // answered late or never, and must not equip twice when it finally is.
    if (!nextPurchase_.Connected()) {
        nextPurchase_ = next->OnItemPurchased.AddOnce([next](PurchaseableVirtualItem&) {
            Equipable* bought = next;
            if (next->HasMultipleInstances) {
                EquipableInstance& instance = next->InstanceForNewUnit();
                instance.Inventory.Increase(1);
                bought = &instance;
            }
            if (next->EquipOn != nullptr)
                bought->Equip(*next->EquipOn);
            else
                bought->Equip();
        });
    }
    // Set before Buy, since a virtual price can complete the purchase inside that call. The
    // listener reads it only when it runs, so the latest attempt's parent counts.
    next->EquipOn = parent;
    next->Buy();
}

void UpgradeVG::Upgrade(Equipable& parent) { UpgradeTo(&parent); }

void UpgradeVG::Upgrade() { UpgradeTo(nullptr); }

bool UpgradeVG::Downgrade() { return Previous != nullptr && Previous->Equip(); }

bool UpgradeVG::Downgrade(Equipable& parent) { return Previous != nullptr && Previous->Equip(parent); }

}  // namespace Tovaro::Store
