/*
 * Set changes the current attempt and announces it; Save makes it the record if it is better and
 * announces that. A score is registered by name for as long as it lives.
 */
#include "modules/levelup/Score.h"

#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/ScoreTemplate.h"

namespace Tovaro::LevelUp {

// StorageItem is declared before name_, so its key is built before _Name is moved away.
Score::Score(const ScoreTemplate& _Template, std::string _Name)
    : StorageItem("score." + _Name), template_(&_Template), name_(std::move(_Name)) {
    LevelUpManager::AddScore(*this);
}

Score::~Score() { LevelUpManager::ForgetScore(*this); }

void Score::Set(float val) {
    Temp = val;
    LevelUpEvents::TriggerOnScoreTempUpdate(*this, val);
    OnScoreTempUpdate.Invoke(*this, Temp);
}

bool Score::IsTempNewRecord() {
    if (template_->Type() == ScoreType::HigherIsBetter) return Temp > Record();
    return Temp < Record();
}

void Score::Save() {
    if (!IsTempNewRecord()) return;
    StorageItem.Set(Temp);
    // Listeners already read the new record; it reaches the store right after them.
    LevelUpEvents::TriggerOnScoreNewRecord(*this, Temp);
    OnScoreNewRecord.Invoke(*this, Temp);
    StorageItem.Save();
    // Temp starts over only after the listeners have run, so they can still read the attempt.
    Temp = template_->InitialValue();
}

void Score::Reset() { Temp = template_->InitialValue(); }

}  // namespace Tovaro::LevelUp
