#pragma once
// Complete a container (a level or a world); listens from construction.
#include <string>
#include <vector>

#include "modules/levelup/Mission.h"

namespace Tovaro::LevelUp {

class Container;

class ContainerCompletionMission : public Mission {
public:
    ContainerCompletionMission(std::string _Name, std::vector<Reward*> _Rewards, LevelUp::Container& container);

    LevelUp::Container& Container() const { return *container_; }

private:
    LevelUp::Container* container_;
};

}  // namespace Tovaro::LevelUp
