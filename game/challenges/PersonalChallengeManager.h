#pragma once
// The personal challenge's controller: answers until the first mistake or time-out,
// one point per right answer, a new record pays its value in gold. A few matches a day
// are free; beyond them each match costs gold.
#include <cstdint>

#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/ui/Text.h"
#include "game/challenges/PersonalChallengeBase.h"

namespace Tovaro::LevelUp {
class Score;
}
namespace Tovaro::Store {
class InventoryItem;
}

class PersonalChallengeManager : public PersonalChallengeBase {
public:
    static constexpr engine::SceneInstance<PersonalChallengeManager> Instance{};
    // The running value last reported by the score: the finish panel shows it.
    float CurrentScoreAmount = 0;

    static constexpr float AnswerSoundVolume = 0.8f;
    static constexpr float NextQuestionDelay = 2.5f;
    static constexpr float WrongAnswerEndDelay = 4;
    static constexpr float TimeUpEndDelay = 2;

    // Why the last match ended, and whether it set a new record (the finish panel says both).
    enum class Ending { None, WrongAnswer, TimeUp };
    Ending LastEnding = Ending::None;
    float LastNewRecord = 0;  // the record set by the last match; 0 when it set none

    Tovaro::LevelUp::Score* personalChallengeScore = nullptr;
    engine::Handle<engine::ui::Text> PersonalChallengeRemainingFreeText;

    // The play buttons.
    void StartQuiz();
    void StartQuiz(bool ForFree);
    void PayToPlayPersonalChallenge();
    void HasPaidGoldsToPlayPersonalChallenge(Tovaro::Store::InventoryItem& item, int32_t Amount);
    void OnNewRecord(Tovaro::LevelUp::Score& score, float ScoreValue);
    void OnScoreTempUpdate(Tovaro::LevelUp::Score& score, float ScoreValue);

    void ShowFinish() override;
    void EndGameNow() override;
    void OnAnswerChoose(QuestionOptionScript& option) override;
    void OnTimeIsUp() override;

    // The player's gold: the persistent objects' item, else the catalogue's.
    static Tovaro::Store::InventoryItem* Golds();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnMatchLeftUnstarted() override;

private:
    // A match counts (a free one against the day's allowance, a paid one keeps its
    // gold) once its first question is shown; one left before that costs nothing.
    enum class Unstarted { None, Free, Paid };
    void OnFirstQuestionShown();
    void RefundUnstartedMatch();
    void WriteRemainingFree();
    Unstarted unstarted_ = Unstarted::None;
    int32_t paidPrice_ = 0;
    engine::ScopedConnection firstQuestion_;
    engine::ScopedConnection newRecord_;
    engine::ScopedConnection tempUpdate_;
    engine::ScopedConnection back_;
    engine::Connection payment_;
};
