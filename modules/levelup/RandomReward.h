#pragma once
// Gives one of its rewards, picked at random among those that can still be given.
#include <string>
#include <vector>

#include "modules/levelup/Reward.h"

namespace Tovaro::LevelUp {

class RandomReward : public Reward {
public:
    RandomReward(std::string _Name, std::vector<Reward*> rewards);

    const std::vector<Reward*>& Rewards() const { return rewards_; }

    void Give() override;

private:
    std::vector<Reward*> rewards_;
};

}  // namespace Tovaro::LevelUp
