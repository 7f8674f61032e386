#pragma once
// The progression events heard across the game: score records and temp updates, gates
// opening, levels starting and ending, containers completing. The names are constants;
// the events belong to the run (LevelUpState).
#include "engine/RunServices.h"
#include "modules/levelup/LevelUpState.h"

namespace Tovaro::LevelUp {

class LevelUpEvents {
public:
    LevelUpEvents() = delete;

    static constexpr engine::ServiceEvent<LevelUpState, &LevelUpState::OnScoreNewRecord> OnScoreNewRecord{};
    static constexpr engine::ServiceEvent<LevelUpState, &LevelUpState::OnScoreTempUpdated> OnScoreTempUpdated{};
    static constexpr engine::ServiceEvent<LevelUpState, &LevelUpState::OnGateOpened> OnGateOpened{};
    static constexpr engine::ServiceEvent<LevelUpState, &LevelUpState::OnLevelStarted> OnLevelStarted{};
    static constexpr engine::ServiceEvent<LevelUpState, &LevelUpState::OnLevelEnded> OnLevelEnded{};
    static constexpr engine::ServiceEvent<LevelUpState, &LevelUpState::OnContainerCompleted> OnContainerCompleted{};

    static void TriggerOnScoreNewRecord(Score& score, float ScoreValue) { OnScoreNewRecord.Invoke(score, ScoreValue); }
    static void TriggerOnScoreTempUpdate(Score& score, float ScoreValue) { OnScoreTempUpdated.Invoke(score, ScoreValue); }
    static void TriggerOnGateOpened(Gate& gate) { OnGateOpened.Invoke(gate); }
    static void TriggerOnLevelStarted(Level& level) { OnLevelStarted.Invoke(level); }
    static void TriggerOnLevelEnded(Level& level, bool isCompleted) { OnLevelEnded.Invoke(level, isCompleted); }
    static void TriggerOnContainerCompleted(Container& container, bool isCompleted) {
        OnContainerCompleted.Invoke(container, isCompleted);
    }
};

}  // namespace Tovaro::LevelUp
