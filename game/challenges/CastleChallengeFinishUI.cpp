/*
 * Writes the result of a castle match onto its finish panel whenever the panel is enabled. The
 * counters and the win flag come from the manager, the time from the quiz manager, and the flag
 * then decides which rows show. A win only animates gold here, while a loss also takes gold from
 * the player's balance, so enabling the panel is more than a redraw.
 */
#include "game/challenges/CastleChallengeFinishUI.h"

#include <algorithm>

#include "game/challenges/CastleChallengeManager.h"
#include "game/map/MapArt.h"
#include "game/map/MapCastle.h"
#include "game/quiz/QuizManager.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentObjects.h"
#include "modules/store/InventoryItem.h"
#include "modules/store/StoreManager.h"

namespace {

void SetActive(const engine::Handle<engine::GameObject>& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

void SetText(const engine::Handle<engine::ui::Text>& text, std::string value) {
    if (auto* t = text.Get()) t->SetText(std::move(value));
}

}  // namespace

void CastleChallengeFinishUI::OnEnable() {
    auto* manager = Manager.Get();
    // Without a manager there is no result to show: the panel keeps its old content and no gold is
    // charged.
    if (!manager) return;
    SetText(CorrectAnswers, std::to_string(manager->CorrectAnswers));
    const QuizManager* quiz = QuizManager::Instance.Get();
    SetText(Time, CastleChallengeManager::TimeText(quiz ? quiz->totalTimer : 0));
    const bool won = manager->DidWin;
    SetActive(YouWon, won);
    SetActive(WonGoldsRow, won);
    SetActive(YouLost, !won);
    SetActive(LostGoldsRow, !won);
    SetActive(Retry, !won);
    if (auto* picture = CastlePicture.Get())
        picture->SetPicture(MapArt::CastlePicture(CastleOrder, won ? MapCastleLook::Beaten : MapCastleLook::Due));
    if (won) {
        SetText(WonGoldText, std::to_string(GameSettings::Get().GoldsOnCastlePass));
        // The coins start from the won amount's own rectangle, so the text is written first and
        // FlyGold gets its place.
        if (auto* text = WonGoldText.Get())
            if (auto* rect = text->GetComponent<engine::ui::RectTransform>()) PermanentObjects::FlyGold(*rect);
        return;
    }
    // Each right answer takes one off the penalty: 7 right cost 3 golds, and 10 or more cost
    // nothing, as the result never goes below 0.
    const int penalty = std::max(0, CastleChallengeManager::PenaltyBase - manager->CorrectAnswers);
    if (auto* gold = PermanentObjects::Golds(); gold && penalty > 0) gold->Decrease(penalty);
    SetText(LostGoldText, "-" + std::to_string(penalty));
}
