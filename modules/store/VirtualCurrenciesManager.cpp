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

void VirtualCurrenciesManager::ForgetCurrency(const VirtualCurrency& item) {
    StoreState::Get().Currencies.EraseIfSame(item.GetName(), &item);
}

void VirtualCurrenciesManager::ClearForTesting() { StoreState::Get().Currencies.Clear(); }

}  // namespace Tovaro::Store
