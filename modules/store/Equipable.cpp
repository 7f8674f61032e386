/*
 * Equips items, alone or to a parent, and keeps the links to sub-items, upgrades and instances
 * that this needs. The public calls check the balance, the relation and the present record, then
 * reach the overloads that take a name, which write to storage: to the category's single entry in
 * Category mode, to the item's own list otherwise. For an item with several instances the list of
 * copies is built from the balance on first use, dropped when all storage keys are deleted, and
 * then built again on the next request.
 */
#include "modules/store/Equipable.h"

#include <algorithm>

#include "modules/storage/StorageItemsManager.h"
#include "modules/store/CategoriesManager.h"
#include "modules/store/EquipableInstance.h"
#include "modules/store/Events.h"
#include "modules/store/UpgradeVG.h"
#include "platform/Log.h"

namespace Tovaro::Store {

namespace {
template <class List>
bool Holds(const List& list, const PurchaseableVirtualItem& item) {
    return std::any_of(list.begin(), list.end(), [&](auto* p) { return p == &item; });
}
}  // namespace

// Name here is the parameter, which hides the inherited member; it goes to LifeTime without a move
// because the storage name is still built from it.
Equipable::Equipable(std::string Name, bool MultipleInstances)
    : LifeTime(Name), EquipStorage(Name + ".equip"), HasMultipleInstances(MultipleInstances) {
    if (HasMultipleInstances) GetInstances();
    // The handler uses the instance lists through this. keysDeleted_ is declared last in the
    // class, so it is destroyed before those lists.
    keysDeleted_ = Storage::StorageItemsManager::OnAllKeysDeleted.Add([this] {
        if (HasMultipleInstances) ClearInstances();
    });
}

// Defined here because destroying the unique_ptr members needs the complete EquipableInstance
// type, which the header only declares.
Equipable::~Equipable() = default;

// An item without a category counts as Manual, so the Category and Parent branches may use
// GetCategory() without a null test.
EquipModeType Equipable::GetEffectiveEquipMode() const {
    return GetCategory() == nullptr ? EquipModeType::Manual : GetCategory()->EquipMode;
}

// ---- the equip record

bool Equipable::Equip(std::string_view val) {
    if (GetEffectiveEquipMode() == EquipModeType::Category) {
        Category* category = GetCategory();
        // The others are taken off before the new name is written. With the record at "A",
        // equipping B makes A find itself equipped and empty the record, and then "B" is stored.
        for (auto* item : category->GetPVIs()) {
            auto* other = dynamic_cast<Equipable*>(item);
            if (other != nullptr && other != this) other->Unequip();
        }
        // The item's own name is stored and val is ignored: this mode records which item is
        // equipped, not what it is equipped to.
        category->EquipStorage.Set(Name);
        category->EquipStorage.Save();
        return true;
    }
    // The test keeps a name from being listed twice when the item is equipped to the same place
    // again.
    if (!EquipStorage.Contains(std::string(val))) EquipStorage.Add(std::string(val));
    EquipStorage.Save();
    return true;
}

// In Category mode val plays no part, so the answer is the same for whichever parent is asked
// about.
bool Equipable::IsEquiped(std::string_view val) {
    if (GetEffectiveEquipMode() == EquipModeType::Category) return GetCategory()->EquipStorage.Get() == Name;
    return EquipStorage.Contains(std::string(val));
}

// In Category mode this empties the shared record whatever item it names, so test IsEquiped first,
// as Unequip() and UnequipBrothersByParent do.
bool Equipable::Unequip(std::string_view val) {
    if (GetEffectiveEquipMode() == EquipModeType::Category) {
        GetCategory()->EquipStorage.Set(std::string());
        GetCategory()->EquipStorage.Save();
        return true;
    }
    EquipStorage.Remove(std::string(val));
    EquipStorage.Save();
    return true;
}

// ---- equipping

bool Equipable::CanEquip() { return Inventory.GetBalance() > 0 && !IsEquiped(); }

bool Equipable::CanEquip(Equipable& parent) {
    if (parent.Inventory.GetBalance() <= 0) {
        platform::Log::Warning("Forbidden equipment, Tried to equip `{}` to `{}` while `{}`.Inventory.Balance=0;",
                               Name, parent.Name, parent.Name);
        return false;
    }
    // Records are kept by parent name, and a parent with several instances has one name per copy,
    // so the caller has to pick the copy.
    if (parent.HasMultipleInstances) {
        platform::Log::Warning("Forbidden equipment, You must equip `{}` to `{}` as instance;",
                               Name, parent.Name);
        return false;
    }
    return Inventory.GetBalance() > 0 && !IsEquiped(parent);
}

void Equipable::WarnConnectedToSeveral() const {
    platform::Log::Warning("Anonymous equipment happend, {} is connected to {} Equipable",
                           Name, ParentEquipables.size());
}

// The target follows from the number of parents: with none the item is recorded under its own
// name, with one it goes to that parent, and with more the choice is ambiguous and refused.
bool Equipable::Equip() {
    if (!CanEquip()) {
        platform::Log::Warning("Cann't Equip {}", Name);
        return false;
    }
    if (HasMultipleInstances) {
        platform::Log::Warning("Anonymous equipment happend, {} has instances, you should equip an istance",
                               Name);
        return false;
    }
    if (ParentEquipables.empty()) {
        // Listeners hear of it before the record changes.
        Events::InvokeItemEquiped(*this, nullptr);
        Equip(std::string_view(Name));
        return true;
    }
    if (ParentEquipables.size() == 1) return Equip(*ParentEquipables.front());
    WarnConnectedToSeveral();
    return false;
}

bool Equipable::ForbiddenOn(Equipable& parent) const {
    platform::Log::Warning("Forbidden equipment, Tried to equip `{}` to `{}` which is not allowed;",
                           Name, parent.Name);
    return false;
}

bool Equipable::Equip(Equipable& parent) {
    if (!CanEquip(parent)) return false;
    if (!parent.hasSubEquipable(*this)) return ForbiddenOn(parent);
    // Brothers must leave before the new record is written, so that the parent ends with one child
    // of this category.
    if (GetEffectiveEquipMode() == EquipModeType::Parent) UnequipBrothersByParent(parent);
    Equip(std::string_view(parent.Name));
    // Unlike in Equip() for an item without parents, the record is already written here, so
    // listeners that query it see the new state.
    Events::InvokeItemEquiped(*this, &parent);
    return true;
}

void Equipable::UnequipBrothersByParent(Equipable& parent) {
    for (auto* brother : parent.GetSubEquipables()) {
        // Only brothers of the same category compete for the place; children of other categories
        // stay on the parent.
        if (brother == this || brother->GetCategory() != GetCategory()) continue;
        if (brother->IsEquiped(parent)) brother->Unequip(parent);
    }
}

bool Equipable::IsEquiped() {
    if (HasMultipleInstances) {
        platform::Log::Warning("Use `GetEquipedInstance` instead of IsEquiped, for objects having instances");
        return false;
    }
    if (ParentEquipables.empty()) return IsEquiped(std::string_view(Name));
    if (ParentEquipables.size() == 1) return IsEquiped(*ParentEquipables.front());
    WarnConnectedToSeveral();
    return false;
}

bool Equipable::Unequip() {
    if (!IsEquiped()) return false;
    if (ParentEquipables.empty()) return Unequip(std::string_view(Name));
    // IsEquiped() has already returned false for several parents, so front() is the only one.
    return Unequip(*ParentEquipables.front());
}

PurchaseableVirtualItem& Equipable::Give() {
    if (!HasMultipleInstances) return PurchaseableVirtualItem::Give();
    // Bring the list up to the balance before the new unit, so it ends with exactly one
    // instance per owned unit even after a server load dropped it.
    GetInstances();
    // With a balance of 2 the list holds indexes 0 and 1 at this point; the balance becomes 3 and
    // AppendInstance adds index 2. Were the list first built after this line, it would hold three
    // already and the append would make a fourth.
    Inventory.Increase(1);
    EquipableInstance& instance = AppendInstance();
    // The instance's balance is separate from the root's, and its CanEquip requires it to be above
    // zero.
    instance.Inventory.Increase(1);
    return instance;
}

// ---- definitions and queries

void Equipable::DefineUpgrade(UpgradeVG& upgrade) {
    // An upgrade gets at most one parent here, which lets the calls without a parent argument find
    // their target.
    if (!upgrade.ParentEquipables.empty()) {
        platform::Log::Warning("Unable to Add upgrade {} to more than one parent", upgrade.Name);
        return;
    }
    if (&upgrade == this) return;
    upgrade.ParentEquipables.push_back(this);
    Upgrades.push_back(&upgrade);
}

// A sub-item may be given several parents, after which Equip() without a parent refuses it.
// Repeated pairs are not filtered and would be listed twice, so define each pair once.
void Equipable::DefineSubEquipable(Equipable& equipable) {
    if (&equipable == this) return;
    SubEquipables.push_back(&equipable);
    equipable.ParentEquipables.push_back(this);
}

bool Equipable::hasSubEquipable(const PurchaseableVirtualItem& item) const { return Holds(SubEquipables, item); }

bool Equipable::hasUpgrade(const PurchaseableVirtualItem& item) const { return Holds(Upgrades, item); }

// Not const, because asking may build the instance list.
bool Equipable::hasInstance(const PurchaseableVirtualItem& item) {
    return HasMultipleInstances && Holds(GetInstances(), item);
}

std::optional<std::vector<Equipable*>> Equipable::GetSubEquipables(std::string_view CategoryName) {
    Category* c = CategoriesManager::GetCategory(CategoryName);
    // No value means an unknown category; an empty vector means a known one with no matching
    // sub-items.
    if (c == nullptr) return std::nullopt;
    return GetSubEquipables(c);
}

std::vector<Equipable*> Equipable::GetSubEquipables(Category* c) {
    std::vector<Equipable*> out;
    for (auto* e : SubEquipables)
        if (c == nullptr || e->GetCategory() == c) out.push_back(e);
    return out;
}

std::vector<UpgradeVG*> Equipable::GetUpgrades() { return Upgrades; }

std::vector<UpgradeVG*> Equipable::GetUpgrades(Category* c) {
    std::vector<UpgradeVG*> out;
    for (auto* u : Upgrades)
        if (c == nullptr || u->GetCategory() == c) out.push_back(u);
    return out;
}

std::vector<Equipable*> Equipable::GetSubEquipablesAndUpgrades(Category* c) {
    // Both lookups are virtual, so an instance answers with the children and upgrades of its root.
    std::vector<Equipable*> out = GetSubEquipables(c);
    for (auto* u : GetUpgrades(c)) out.push_back(u);
    return out;
}

UpgradeVG* Equipable::GetFirstUpgrade() const {
    // The upgrade with no predecessor starts the chain, wherever it stands in the list.
    for (auto* u : Upgrades)
        if (u->Previous == nullptr) return u;
    return nullptr;
}

UpgradeVG* Equipable::GetCurrentUpgrade() {
    if (HasMultipleInstances) {
        platform::Log::Warning("`{}` Has Multiple Instances, so You should call `GetCurrentUpgrade()` on an instance",
                               Name);
        return nullptr;
    }
    for (auto* u : Upgrades) {
        if (u->HasMultipleInstances) {
            for (auto* instance : u->GetInstances())
                if (instance->IsEquiped(std::string_view(Name))) return u;
        } else if (u->IsEquiped(std::string_view(Name))) {
            return u;
        }
    }
    return nullptr;
}

// The lookup of children is virtual while Name stays the object's own: asked on "castle.1", it
// walks the sub-items of "castle" and tests for records naming "castle.1". For a child with
// several instances each copy is tested, but the child itself is returned, not the copy.
Equipable* Equipable::GetCurrentSubEquiped(Category* cat) {
    for (auto* e : GetSubEquipables(cat)) {
        if (e->HasMultipleInstances) {
            for (auto* instance : e->GetInstances())
                if (instance->IsEquiped(std::string_view(Name))) return e;
        } else if (e->IsEquiped(std::string_view(Name))) {
            return e;
        }
    }
    return nullptr;
}

Equipable* Equipable::GetCurrentSubEquiped(std::string_view CategoryName) {
    Category* c = CategoriesManager::GetCategory(CategoryName);
    // An unknown name must stop here, since a null category passed on would mean no filter at all.
    return c == nullptr ? nullptr : GetCurrentSubEquiped(c);
}

// ---- instances

EquipableInstance& Equipable::AppendInstance() {
    // The index is the current size, so the third copy of "tower" is "tower.2" and a rebuilt list
    // gives out the same names. instances_ owns the objects and instanceList_ mirrors it in the
    // same order, so change both together.
    auto index = static_cast<int32_t>(instances_.size());
    instances_.push_back(std::make_unique<EquipableInstance>(*this, index));
    instanceList_.push_back(instances_.back().get());
    return *instances_.back();
}

const std::vector<EquipableInstance*>& Equipable::GetInstances() {
    if (!instancesBuilt_) {
        // Set before the loop so that a nested call made during the build gets the partial list
        // instead of starting a second build.
        instancesBuilt_ = true;
        const int32_t count = Inventory.GetBalance();
        for (int32_t k = 0; k < count; ++k) AppendInstance();
    }
    return instanceList_;
}

// Call it after the balance has been raised, once for each new unit. With a balance of 3 and no
// list yet, the build creates indexes 0 to 2 and the last is returned; with a list of two already
// built, index 2 is appended.
EquipableInstance& Equipable::InstanceForNewUnit() {
    // A list built after the unit was added already has its instance at the end.
    if (!instancesBuilt_ && Inventory.GetBalance() > 0) {
        GetInstances();
        return *instances_.back();
    }
    GetInstances();
    return AppendInstance();
}

EquipableInstance* Equipable::GetEquipedInstance(Equipable& parent) {
    if (!HasMultipleInstances) return nullptr;
    for (auto* instance : GetInstances())
        if (instance->IsEquiped(std::string_view(parent.Name))) return instance;
    return nullptr;
}

// An instance's parent is its root, so Equip() on the instance records the root's name, and that
// is the name looked up here.
EquipableInstance* Equipable::GetEquipedInstance() { return GetEquipedInstance(*this); }

void Equipable::ClearInstances() {
    // Moving the unique_ptr leaves the object at its address, so pointers handed out earlier stay
    // valid until this item is destroyed.
    for (auto& instance : instances_) retired_.push_back(std::move(instance));
    instances_.clear();
    instanceList_.clear();
    instancesBuilt_ = false;
}

}  // namespace Tovaro::Store
