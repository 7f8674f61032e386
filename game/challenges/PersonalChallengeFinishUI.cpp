/*
 * Fills the personal challenge's finish panel from the controller's last match, its score and the
 * limiter. Everything is read at the moment the panel is enabled, so the controller must have its
 * ending, points and new record set by then. Without a controller the numbers fall back to 0 and
 * the badge stays hidden.
 */
#include "game/challenges/PersonalChallengeFinishUI.h"

#include <algorithm>
#include <string>

#include "engine/ui/ClipPlayer.h"
#include "engine/ui/RectTransform.h"
#include "game/challenges/PersonalChallengeLimiter.h"
#include "game/challenges/PersonalChallengeManager.h"
#include "game/quiz/QuizScriptUI.h"
#include "game/shell/PermanentObjects.h"
#include "modules/levelup/Score.h"

void PersonalChallengeFinishUI::OnEnable() {
    auto* controller = PersonalChallengeManager::Instance.Get();
    Tovaro::LevelUp::Score* score = controller ? controller->personalChallengeScore : nullptr;
    const float record = score ? score->GetBestRecord() : 0;
    if (BestRecord) BestRecord->SetText(QuizScriptUI::Number(record));
    if (CurrentScore) CurrentScore->SetText(QuizScriptUI::Number(controller ? controller->CurrentScoreAmount : 0));
    // The gold line shows the record itself, one gold for each point, with a negative record shown
    // as 0.
    if (Golds) Golds->SetText(QuizScriptUI::Number(std::max(record, 0.0f)));
    if (RemainingFree) RemainingFree->SetText(std::to_string(PersonalChallengeLimiter::GetRemainingFreeMatches()));
    using Ending = PersonalChallengeManager::Ending;
    const Ending ending = controller ? controller->LastEnding : Ending::None;
    if (Reason)
        Reason->SetText(ending == Ending::WrongAnswer ? WrongAnswerText : ending == Ending::TimeUp ? TimeUpText : "");
    // The record's gold, held back on the header, flies there from its line here.
    if (auto* golds = Golds.Get())
        if (auto* rect = golds->GetComponent<engine::ui::RectTransform>()) PermanentObjects::FlyGold(*rect);
    const float newRecord = controller ? controller->LastNewRecord : 0;
    if (auto* badge = NewRecordBadge.Get()) {
        // Set on each opening, so a badge left from an earlier record is hidden again; the pulse
        // plays only with a new record above 0.
        badge->SetActive(newRecord > 0);
        if (auto* clip = badge->GetComponent<engine::ui::ClipPlayer>(); clip && newRecord > 0) clip->Play("Pulse");
    }
}
