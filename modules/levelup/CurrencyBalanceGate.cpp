#include "modules/levelup/CurrencyBalanceGate.h"

#include <utility>

#include "modules/store/VirtualCurrency.h"

namespace Tovaro::LevelUp {

CurrencyBalanceGate::CurrencyBalanceGate(std::string _Name, Store::VirtualCurrency& currency, int32_t threshold)
    : Gate(std::move(_Name)), currency_(&currency), threshold_(threshold) {
    SubscribeUnlessOpen();
}

bool CurrencyBalanceGate::IsReadyToOpen() { return currency_->Inventory.GetBalance() >= threshold_; }

void CurrencyBalanceGate::SubscribeToEvents() {
    // Any change counts, a spend included, as long as the balance still meets the mark.
    watch_ = currency_->Inventory.OnBalanceChanged.Add([this](Store::InventoryItem&, int32_t) {
        if (IsReadyToOpen()) ForceOpen();
    });
}

void CurrencyBalanceGate::UnsubscribeFromEvents() { watch_.Disconnect(); }

}  // namespace Tovaro::LevelUp
