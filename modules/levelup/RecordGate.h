#pragma once
// Opens on a new record of a score that reaches a threshold (at least it for a
// higher-is-better score, at most it for a lower-is-better one).
#include <string>

#include "modules/levelup/Gate.h"

namespace Tovaro::LevelUp {

class Score;

class RecordGate : public Gate {
public:
    RecordGate(std::string _Name, Score& score, float threshold);

    LevelUp::Score& Score() const { return *score_; }
    float Threshold() const { return threshold_; }

    // The threshold test on the score's current attempt.
    bool IsReadyToOpen() override;
    void SubscribeToEvents() override;
    void UnsubscribeFromEvents() override;

private:
    bool IsValueEnoughToOpen(float value) const;

    LevelUp::Score* score_;
    float threshold_;
    engine::ScopedConnection watch_;
};

}  // namespace Tovaro::LevelUp
