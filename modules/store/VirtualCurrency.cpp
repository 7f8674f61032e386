#include "modules/store/VirtualCurrency.h"

#include "modules/store/VirtualCurrenciesManager.h"

namespace Tovaro::Store {

VirtualCurrency::VirtualCurrency(std::string name, int32_t initialValue)
    : Name(std::move(name)), InitialValue(initialValue), Inventory(Name) {
    // A stored balance, even 0, is the player's own and is never topped up again.
    if (!Inventory.IsPreviouslyStored() && InitialValue > 0) Inventory.SetBalance(InitialValue);
    VirtualCurrenciesManager::AddCurrency(*this);
}

VirtualCurrency::~VirtualCurrency() { VirtualCurrenciesManager::ForgetCurrency(*this); }

}  // namespace Tovaro::Store
