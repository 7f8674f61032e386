#pragma once
// The castle challenge's controller: a fixed number of questions against the castle's
// pass mark, with a countdown per question (Normal), one for the whole challenge (Time),
// or one for the whole challenge and no mistake allowed (AllCorrect). A win beats the
// castle through the map's progress, which opens the next castle and pays its gold; a
// loss costs gold on the finish panel.
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/challenges/PersonalChallengeBase.h"
#include "game/map/CastleInfo.h"

class CastleChallengeManager : public PersonalChallengeBase {
public:
    static constexpr float AnswerSoundVolume = 0.8f;
    static constexpr float NextQuestionDelay = 2.5f;
    static constexpr float FinishDelay = 4;
    // The loss penalty counts from this many questions, whatever the castle asks.
    static constexpr int PenaltyBase = 10;

    engine::ui::Picture QuizBackgroundSprite;
    engine::Handle<engine::ui::Image> QuizBackgroundImage;
    engine::Handle<engine::ui::RectTransform> QuizBody;
    int WrongAnswers = 0;
    int CorrectAnswers = 0;
    bool DidWin = false;

    // The castle being challenged (the one the map entered with), or null.
    const CastleInfo* Castle() const;

    void StartQuiz();
    void OnNewQuestionShow(int order);
    void OnAnswerChoose(QuestionOptionScript& option) override;
    void OnTimeIsUp() override;
    void End();
    void BackToMap();
    // The finish panel's "again" after a loss: the intro's countdown starts a new try.
    void Retry();

    // "1 د و 15 ثا" before shaping: the countdown's seconds as minutes and seconds.
    static std::string TimeText(float seconds);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool ended_ = false;
};
