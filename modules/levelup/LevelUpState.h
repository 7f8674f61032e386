#pragma once
// The progression's state for one run: the registries behind LevelUpManager, the objects
// made through Create, and the progression events. A service of the running engine, so
// it goes with the engine and a fresh engine starts with none of it.
#include <memory>
#include <vector>

#include "engine/Event.h"
#include "modules/store/NamedRegistry.h"

namespace Tovaro::LevelUp {

class Score;
class Gate;
class Level;
class Container;

using ScoreChange = engine::Event<Score&, float>;
using GateOpen = engine::Event<Gate&>;
using LevelStart = engine::Event<Level&>;
using LevelEnd = engine::Event<Level&, bool>;
using ContainerComplete = engine::Event<Container&, bool>;

struct LevelUpState {
    LevelUpState() = default;
    LevelUpState(const LevelUpState&) = delete;
    LevelUpState& operator=(const LevelUpState&) = delete;
    // Newest first, so nothing outlives what it was made from.
    ~LevelUpState();

    Store::NamedRegistry<Container> Containers;
    Store::NamedRegistry<Score> Scores;
    std::vector<std::shared_ptr<void>> Owned;

    ScoreChange OnScoreNewRecord;
    ScoreChange OnScoreTempUpdated;
    GateOpen OnGateOpened;
    LevelStart OnLevelStarted;
    LevelEnd OnLevelEnded;
    ContainerComplete OnContainerCompleted;
};

}  // namespace Tovaro::LevelUp
