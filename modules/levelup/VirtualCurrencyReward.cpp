/*
 * Credits the currency when the schedule allows it, and raises the count only afterwards, so code
 * that runs during the increase still reads the old count.
 */
#include "modules/levelup/VirtualCurrencyReward.h"

#include <utility>

#include "modules/store/VirtualCurrency.h"

namespace Tovaro::LevelUp {

VirtualCurrencyReward::VirtualCurrencyReward(std::string _Name, Store::VirtualCurrency& currency, int32_t amount)
    : Reward(std::move(_Name)), currency_(&currency), amount_(amount) {}

void VirtualCurrencyReward::Give() {
    if (!CanGive()) return;
    currency_->Inventory.Increase(amount_);
    StoreAsGiven();
}

}  // namespace Tovaro::LevelUp
