/*
 * Adds, finds, lists and drops currencies in the running engine's StoreState, keeping nothing
 * itself.
 */
#include "modules/store/VirtualCurrenciesManager.h"

#include "modules/store/StoreState.h"
#include "modules/store/VirtualCurrency.h"

namespace Tovaro::Store {

VirtualCurrency* VirtualCurrenciesManager::GetCurrency(std::string_view Name) {
    return StoreState::Get().Currencies.Get(Name);
}

void VirtualCurrenciesManager::AddCurrency(VirtualCurrency& item) {
    StoreState::Get().Currencies.Put(item.GetName(), &item);
}

std::vector<VirtualCurrency*> VirtualCurrenciesManager::GetCurrencies() { return StoreState::Get().Currencies.List(); }

// IfAny avoids making a state for a currency that outlives the engine, and EraseIfSame spares a
// newer currency of the same name.
void VirtualCurrenciesManager::ForgetCurrency(const VirtualCurrency& item) {
    if (StoreState* s = StoreState::IfAny()) s->Currencies.EraseIfSame(item.GetName(), &item);
}


}  // namespace Tovaro::Store
