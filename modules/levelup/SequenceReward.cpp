/*
 * Each Give passes on to one reward at most. With the first of three given, the second is next;
 * when none is left, the last is asked again.
 */
#include "modules/levelup/SequenceReward.h"

#include <utility>

namespace Tovaro::LevelUp {

SequenceReward::SequenceReward(std::string _Name, std::vector<Reward*> rewards, bool finalRewardIsRepeatable)
    : Reward(std::move(_Name)), rewards_(std::move(rewards)), finalRewardIsRepeatable_(finalRewardIsRepeatable) {
    std::erase(rewards_, nullptr);
}

void SequenceReward::Give() {
    if (!CanGive()) return;
    bool gave = false;
    for (Reward* reward : rewards_) {
        // IsGiven is asked first, so rewards already given cause no logged refusal from CanGive.
        if (reward->IsGiven() || !reward->CanGive()) continue;
        reward->Give();
        gave = true;
        break;
    }
    if (!gave && !rewards_.empty()) rewards_.back()->Give();
    StoreAsGiven();
}

}  // namespace Tovaro::LevelUp
