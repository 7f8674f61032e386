/*
 * Builds a mission around a CurrencyBalanceGate, which compares the balance with the threshold on
 * each change.
 */
#include "modules/levelup/CurrencyBalanceMission.h"

#include <memory>
#include <utility>

#include "modules/levelup/CurrencyBalanceGate.h"

namespace Tovaro::LevelUp {

CurrencyBalanceMission::CurrencyBalanceMission(std::string _Name, std::vector<Reward*> _Rewards,
                                               Store::VirtualCurrency& currency, int32_t threshold)
    : Mission(std::move(_Name), std::move(_Rewards)), currency_(&currency), threshold_(threshold) {
    SetGate(std::make_unique<CurrencyBalanceGate>(Name, currency, threshold));
    // Follows SetGate, so the gate is in place when the mission starts listening.
    SubscribeToEvents();
}

}  // namespace Tovaro::LevelUp
