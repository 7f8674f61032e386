#pragma once
// The progression events heard across the game: score records and temp updates, gates
// opening, levels starting and ending, containers completing.
#include "engine/Event.h"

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

class LevelUpEvents {
public:
    LevelUpEvents() = delete;

    static inline ScoreChange OnScoreNewRecord;
    static inline ScoreChange OnScoreTempUpdated;
    static inline GateOpen OnGateOpened;
    static inline LevelStart OnLevelStarted;
    static inline LevelEnd OnLevelEnded;
    static inline ContainerComplete OnContainerCompleted;

    static void TriggerOnScoreNewRecord(Score& score, float ScoreValue) { OnScoreNewRecord.Invoke(score, ScoreValue); }
    static void TriggerOnScoreTempUpdate(Score& score, float ScoreValue) { OnScoreTempUpdated.Invoke(score, ScoreValue); }
    static void TriggerOnGateOpened(Gate& gate) { OnGateOpened.Invoke(gate); }
    static void TriggerOnLevelStarted(Level& level) { OnLevelStarted.Invoke(level); }
    static void TriggerOnLevelEnded(Level& level, bool isCompleted) { OnLevelEnded.Invoke(level, isCompleted); }
    static void TriggerOnContainerCompleted(Container& container, bool isCompleted) {
        OnContainerCompleted.Invoke(container, isCompleted);
    }

    static void ClearForTesting() {
        OnScoreNewRecord.Clear();
        OnScoreTempUpdated.Clear();
        OnGateOpened.Clear();
        OnLevelStarted.Clear();
        OnLevelEnded.Clear();
        OnContainerCompleted.Clear();
    }
};

}  // namespace Tovaro::LevelUp
