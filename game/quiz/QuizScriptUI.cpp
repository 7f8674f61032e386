/*
 * Keeps the quiz screen's two counters in step with a score. FollowScore swaps the subscriptions
 * to the score's events, whose handlers write the record and the running score through Number;
 * outside the personal mode LiveScore gives null and nothing is followed. Awake publishes the
 * screen as Instance, and OnDestroy drops the subscriptions before clearing it.
 */
#include "game/quiz/QuizScriptUI.h"

#include <cmath>
#include <cstdio>

#include "game/quiz/QuizManager.h"
#include "modules/levelup/Score.h"

void QuizScriptUI::Awake() { Instance.Set(*this); }

Tovaro::LevelUp::Score* QuizScriptUI::LiveScore() const {
    return QuizManager::Mode() == QuizMode::PersonalChallange ? followed_ : nullptr;
}

void QuizScriptUI::FollowScore(Tovaro::LevelUp::Score* score) {
    followed_ = score;
    // The old subscriptions go before the null check, so passing null leaves neither counter tied
    // to the earlier score.
    newRecord_.Disconnect();
    tempUpdate_.Disconnect();
    Tovaro::LevelUp::Score* live = LiveScore();
    if (!live) return;
    newRecord_ = live->OnScoreNewRecord.Add([this](Tovaro::LevelUp::Score& s, float v) { OnNewRecord(s, v); });
    tempUpdate_ = live->OnScoreTempUpdate.Add([this](Tovaro::LevelUp::Score& s, float v) { OnTempScoreUpdate(s, v); });
    if (BestRecord) BestRecord->SetText(Number(live->GetBestRecord()));
    // A hidden screen is skipped here because OnEnable writes the 0 when it is shown.
    if (CurrentScore && Owner().ActiveInHierarchy()) CurrentScore->SetText("0");
}

void QuizScriptUI::OnEnable() {
    if (LiveScore() && CurrentScore) CurrentScore->SetText("0");
}

void QuizScriptUI::OnDestroy() {
    newRecord_.Disconnect();
    tempUpdate_.Disconnect();
    Instance.Clear(*this);
}

void QuizScriptUI::optionsToDefaultColor() {
    QuizManager* quiz = QuizManager::Instance.Get();
    const auto background = quiz ? quiz->defaultOptionsColor : engine::ui::style::kOption;
    const auto text = quiz ? quiz->defaultOptionsTextColor : engine::ui::style::kOptionText;
    for (auto& option : options)
        if (option) option->setColor(background, text);
}

void QuizScriptUI::OnNewRecord(Tovaro::LevelUp::Score&, float value) {
    if (BestRecord) BestRecord->SetText(Number(value));
}

void QuizScriptUI::OnTempScoreUpdate(Tovaro::LevelUp::Score&, float value) {
    if (CurrentScore) CurrentScore->SetText(Number(value));
}

std::string QuizScriptUI::Number(float value) {
    // The size limit keeps the cast well inside long long. 12.0 gives "12", while 2.5 falls
    // through to %g and gives "2.5".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e9f)
        return std::to_string(static_cast<long long>(value));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}
