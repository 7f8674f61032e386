#pragma once
// Hold at least an amount of a currency; listens from construction.
#include <cstdint>
#include <string>
#include <vector>

#include "modules/levelup/Mission.h"

namespace Tovaro::Store {
class VirtualCurrency;
}

namespace Tovaro::LevelUp {

class CurrencyBalanceMission : public Mission {
public:
    CurrencyBalanceMission(std::string _Name, std::vector<Reward*> _Rewards, Store::VirtualCurrency& currency,
                           int32_t threshold);

    Store::VirtualCurrency& Currency() const { return *currency_; }
    int32_t Threshold() const { return threshold_; }

private:
    Store::VirtualCurrency* currency_;
    int32_t threshold_;
};

}  // namespace Tovaro::LevelUp
