/*
 * Binds a currency and an amount at construction and offers no way to change them later.
 */
#pragma once
// Gives an amount of a currency.
#include <cstdint>
#include <string>

#include "modules/levelup/Reward.h"

namespace Tovaro::Store {
class VirtualCurrency;
}

namespace Tovaro::LevelUp {

class VirtualCurrencyReward : public Reward {
public:
    VirtualCurrencyReward(std::string _Name, Store::VirtualCurrency& currency, int32_t amount);

    Store::VirtualCurrency& Currency() const { return *currency_; }
    int32_t Amount() const { return amount_; }

    void Give() override;

private:
    // A plain pointer that is not owned: the currency has to outlive this reward.
    Store::VirtualCurrency* currency_;
    int32_t amount_;
};

}  // namespace Tovaro::LevelUp
