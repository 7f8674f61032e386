#pragma once
// One level in a chain of upgrades: bought after the previous one, equipped to its
// parent in place of its brothers. The castles and their nodes are chains of these.
#include <string>

#include "engine/Event.h"
#include "modules/store/Equipable.h"

namespace Tovaro::Store {

class UpgradeVG : public Equipable {
public:
    UpgradeVG(std::string Name, bool MultipleInstances);

    UpgradeVG* Next = nullptr;
    UpgradeVG* Previous = nullptr;

    using Equipable::CanBuy;
    // Not before the previous level is owned.
    bool CanBuy() override;
    using Equipable::Equip;
    bool Equip(Equipable& parent) override;
    void UnequipBrothersByParent(Equipable& parent) override;

    UpgradeVG& SetPrevious(UpgradeVG* prev);
    // Buys the next level and, once bought, equips it (to parent).
    void Upgrade(Equipable& parent);
    void Upgrade();
    bool Downgrade();
    bool Downgrade(Equipable& parent);

private:
    void UpgradeTo(Equipable* parent);
    engine::ScopedConnection nextPurchase_;  // ends with this item
};

}  // namespace Tovaro::Store
