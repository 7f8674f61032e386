#pragma once
// Gives its rewards one after another: the first not yet given, or the last one again.
#include <string>
#include <vector>

#include "modules/levelup/Reward.h"

namespace Tovaro::LevelUp {

class SequenceReward : public Reward {
public:
    SequenceReward(std::string _Name, std::vector<Reward*> rewards, bool finalRewardIsRepeatable = false);

    const std::vector<Reward*>& Rewards() const { return rewards_; }
    // Kept for callers that show it; giving goes by the last reward's own schedule.
    bool FinalRewardIsRepeatable() const { return finalRewardIsRepeatable_; }

    void Give() override;

private:
    std::vector<Reward*> rewards_;
    bool finalRewardIsRepeatable_;
};

}  // namespace Tovaro::LevelUp
