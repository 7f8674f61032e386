#pragma once
// Opens when a currency's balance reaches a threshold, on whichever change brings it there.
#include <cstdint>
#include <string>

#include "modules/levelup/Gate.h"

namespace Tovaro::Store {
class VirtualCurrency;
}

namespace Tovaro::LevelUp {

class CurrencyBalanceGate : public Gate {
public:
    CurrencyBalanceGate(std::string _Name, Store::VirtualCurrency& currency, int32_t threshold);

    Store::VirtualCurrency& Currency() const { return *currency_; }
    int32_t Threshold() const { return threshold_; }

    bool IsReadyToOpen() override;
    void SubscribeToEvents() override;
    void UnsubscribeFromEvents() override;

private:
    Store::VirtualCurrency* currency_;
    int32_t threshold_;
    engine::ScopedConnection watch_;
};

}  // namespace Tovaro::LevelUp
