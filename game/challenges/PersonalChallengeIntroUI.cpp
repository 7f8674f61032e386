#include "game/challenges/PersonalChallengeIntroUI.h"

#include "game/quiz/QuizScriptUI.h"
#include "modules/levelup/Score.h"

void PersonalChallengeIntroUI::FollowScore(Tovaro::LevelUp::Score* score) {
    newRecord_.Disconnect();
    if (!score) return;
    newRecord_ = score->OnScoreNewRecord.Add([this](Tovaro::LevelUp::Score& s, float v) { OnNewRecord(s, v); });
    if (BestRecord) BestRecord->SetText(QuizScriptUI::Number(score->GetBestRecord()));
}

void PersonalChallengeIntroUI::OnNewRecord(Tovaro::LevelUp::Score&, float value) {
    if (BestRecord) BestRecord->SetText(QuizScriptUI::Number(value));
}

// The connection goes with the score's event if the score outlives it, and is dropped
// harmlessly if the event went first.
void PersonalChallengeIntroUI::OnDestroy() { newRecord_.Disconnect(); }
