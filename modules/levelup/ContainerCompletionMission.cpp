/*
 * Builds a mission around a ContainerCompletionGate, which does the actual watching of the
 * container.
 */
#include "modules/levelup/ContainerCompletionMission.h"

#include <memory>
#include <utility>

#include "modules/levelup/ContainerCompletionGate.h"

namespace Tovaro::LevelUp {

ContainerCompletionMission::ContainerCompletionMission(std::string _Name, std::vector<Reward*> _Rewards,
                                                       LevelUp::Container& container)
    : Mission(std::move(_Name), std::move(_Rewards)), container_(&container) {
    // The gate shares the mission's name, read from the member since the parameter was moved from.
    SetGate(std::make_unique<ContainerCompletionGate>(Name, container));
    SubscribeToEvents();
}

}  // namespace Tovaro::LevelUp
