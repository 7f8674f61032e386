/*
 * Builds the mission around a RecordGate and lets the parent level's start and end connect and
 * disconnect its listening.
 */
#include "modules/levelup/RecordMission.h"

#include <memory>
#include <utility>

#include "modules/levelup/RecordGate.h"

namespace Tovaro::LevelUp {

RecordMission::RecordMission(std::string _Name, std::vector<Reward*> _Rewards, LevelUp::Score& score, float threshold)
    : Mission(std::move(_Name), std::move(_Rewards)), score_(&score), threshold_(threshold) {
    // The inherited Name is used because _Name has been moved from by now.
    SetGate(std::make_unique<RecordGate>(Name, score, threshold));
}

void RecordMission::ParentLevelIsStarted(Level&) { SubscribeToEvents(); }

void RecordMission::ParentLevelIsEnded(Level&) { UnsubscribeFromEvents(); }

}  // namespace Tovaro::LevelUp
