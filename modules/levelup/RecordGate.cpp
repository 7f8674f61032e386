/*
 * Forces the gate open when a new record of the score passes the threshold. The score's template
 * decides which side of the threshold counts, and IsReadyToOpen applies the same test to the
 * unsaved attempt.
 */
#include "modules/levelup/RecordGate.h"

#include <utility>

#include "modules/levelup/Score.h"
#include "modules/levelup/ScoreTemplate.h"

namespace Tovaro::LevelUp {

RecordGate::RecordGate(std::string _Name, LevelUp::Score& score, float threshold)
    : Gate(std::move(_Name)), score_(&score), threshold_(threshold) {
    SubscribeUnlessOpen();
}

bool RecordGate::IsValueEnoughToOpen(float value) const {
    if (score_->Template().Type() == ScoreType::HigherIsBetter) return value >= threshold_;
    return value <= threshold_;
}

bool RecordGate::IsReadyToOpen() { return IsValueEnoughToOpen(score_->GetTemp()); }

void RecordGate::SubscribeToEvents() {
    // This only adds a handler: a record the score already holds is not tested here.
    watch_ = score_->OnScoreNewRecord.Add([this](LevelUp::Score&, float value) {
        if (IsValueEnoughToOpen(value)) ForceOpen();
    });
}

void RecordGate::UnsubscribeFromEvents() { watch_.Disconnect(); }

}  // namespace Tovaro::LevelUp
