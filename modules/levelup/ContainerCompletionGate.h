#pragma once
// Opens when a container (a level or a world) is completed; an unsuccessful end leaves it shut.
#include <string>

#include "modules/levelup/Gate.h"

namespace Tovaro::LevelUp {

class Container;

class ContainerCompletionGate : public Gate {
public:
    ContainerCompletionGate(std::string _Name, LevelUp::Container& container);

    LevelUp::Container& Container() const { return *container_; }

    void SubscribeToEvents() override;
    void UnsubscribeFromEvents() override;

private:
    LevelUp::Container* container_;
    engine::ScopedConnection watch_;
};

}  // namespace Tovaro::LevelUp
