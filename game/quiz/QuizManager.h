#pragma once
// Runs one quiz match in every mode: keeps the queue of questions fetched from the
// backend, draws one question at a time with its four options, counts down the time the
// question's difficulty allows, takes the player's pick, and raises an event at each
// step. Scores, the end of a match and what follows an answer belong to the mode
// controllers, which drive it through these events.
#include <deque>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/RunServices.h"
#include "engine/SceneInstance.h"
#include "engine/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/Inspectable.h"
#include "engine/ui/Style.h"
#include "game/quiz/QuizMode.h"
#include "game/quiz/QuizScriptUI.h"
#include "game/quiz/QuizState.h"
#include "game/ui/AudioSourceItem.h"
#include "modules/baas/API.h"
#include "modules/baas/QuestionRecords.h"

class QuestionOptionScript;

class QuizManager : public engine::Component, public engine::Inspectable {
public:
    // The quiz manager of the current quiz scene; empty once it is gone.
    static constexpr engine::SceneInstance<QuizManager> Instance{};
    // The run's quiz state (QuizState): the mode and castle variant of the match being
    // entered, the question on screen, the questions fetched and not yet shown.
    static QuizMode& Mode() { return engine::RunService<QuizState>().Mode; }
    static ::CastleChallengeType& CastleChallengeType() { return engine::RunService<QuizState>().CastleChallengeType; }
    static Tovaro::BaaS::QuestionResult& CurrentQuestion() { return engine::RunService<QuizState>().CurrentQuestion; }
    static std::deque<Tovaro::BaaS::QuestionResult>& QuestionsQueue() {
        return engine::RunService<QuizState>().QuestionsQueue;
    }

    static constexpr int OptionsCount = 4;
    static constexpr int QuestionCharsPerLine = 25;
    static constexpr int LateQuestionOrder = 8;   // from this question on every limit is longer
    static constexpr int LateQuestionExtraSeconds = 3;
    static constexpr double OptionEntranceInterval = 0.15;
    static constexpr float TickingFromPercent = 60;

    engine::Handle<QuizScriptUI> QuizScript;
    int QuestionOrder = 0;
    float timer = 0;
    float totalTimer = 0;
    bool loadingNewQuestions = false;
    bool timeInProgress = false;
    bool isPaused = true;
    bool isEnded = false;
    engine::ui::Color defaultOptionsTextColor = engine::ui::style::kOptionText;
    engine::ui::Color defaultOptionsColor = engine::ui::style::kOption;
    engine::ui::Color wrongOptionsColor = engine::ui::style::kDanger;
    engine::ui::Color successOptionsColor = engine::ui::style::kSuccess;
    int correctAnswer = 0;
    bool canChooseOption = false;
    bool oneTimeForAllQuestions = false;
    int allQuestionsTime = 60;

    engine::Event<QuestionOptionScript&> OnAnswerChoose;
    engine::Event<> OnTimeIsUp;
    engine::Event<> OnGetQuestionsFromServer;
    engine::Event<> OnGetQuestionFromServerStarted;
    engine::Event<> OnMatchInitialize;
    engine::Event<int> OnNewQuestionShow;
    engine::Event<int> OnGameEnd;

    engine::AudioClipRef QuizMusic;
    engine::AudioClipRef TimeSound;
    engine::AudioClipRef CorrectAnswer;
    engine::AudioClipRef WrongAnswer;
    engine::AudioClipRef WinChallenge;
    engine::AudioClipRef OptionAudioClip;
    engine::AudioClipRef HelpActivatedAudioClip;
    engine::Handle<AudioSourceItem> TimeSoundAudioSourceItem;
    engine::Handle<AudioSourceItem> QuizMusicAudioSourceItem;

    using QuestionsCallback = Tovaro::BaaS::ProcessApiCallback<Tovaro::BaaS::GetQuestionsResult>;

    void Initialize();
    void loadNewQuestions(QuestionsCallback resultCallback);
    void loadNewQuestions(QuestionsCallback resultCallback, const std::string& idsString);
    void GetQuestions(QuestionsCallback resultCallback, const std::string& idsString);
    static std::optional<Tovaro::BaaS::QuestionResult> GetQuestionFromQueue();
    void ShowQuestion();
    void ShowQuestion(const Tovaro::BaaS::QuestionResult& question);
    void ShowQuestionWhenIsReady();
    // Start it on the caller's own object: it dies with the caller's scene.
    engine::Task<> ShowNewQuestionAfterWhile(float delay);
    engine::Task<> PlayOptionsAnimation();
    void setCorrectAnswer(int correct);
    void onAnswerChooseManager(QuestionOptionScript& option);
    // An option was pressed: judged only while a choice is open.
    void onOptionPicked(QuestionOptionScript& option);
    void colorizeRightOption();
    void TimeIsUp();
    void EndGame();
    void StartQuizBackgroundMusic();
    void StopQuizMusic();
    void StopTimeSound();

    // Seconds the shown question allows (the whole match in one-time mode).
    float CurrentTimeLimit() const;
    bool IsWaitingForQuestions() const { return waitForQuestions_.Connected(); }
    // A dialog over a running question holds its countdown and hides the question, so
    // the dialog gives no free time to think. Not in the online match: the opponent plays
    // on, and the leave question closes when the match ends beneath it.
    bool IsHeldByDialog() const { return heldByDialog_; }

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void OnQuestionsArrived(const Tovaro::BaaS::GetQuestionsResult& result, const QuestionsCallback& callback);
    void SetRemainingTime(const std::string& text);
    // Whole seconds left, rounded up, never below 0.
    void ShowRemainingTime();
    bool TickingPlays() const;

    void HoldForDialog(bool held);

    engine::Connection waitForQuestions_;
    engine::TaskHandle entrance_;
    bool quizMusicStarted_ = false;
    // This match put up the loading veil and owes taking it down.
    bool loadingShown_ = false;
    bool heldByDialog_ = false;
    std::vector<engine::Handle<engine::GameObject>> hiddenForDialog_;
};
