#pragma once
// The online match's controller: both phones answer the same questions in the same order
// and neither gets the next one before the other has answered the current one. The room's
// master picks the questions and sends their ids; the other phone fetches those ids. Each
// answer or time-out is reported to the opponent; after the tenth question a tie plays on
// until the right-answer counts differ at an equal number of questions. The end settles
// the gold (times the prize factor), the count of online wins and, against anyone but a
// friend, a winner's step on the map.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/SceneInstance.h"
#include "engine/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Text.h"
#include "game/online/OnlineChallengeCard.h"
#include "game/online/OnlineChallengeFinishUI.h"
#include "game/online/OnlineMatchResult.h"
#include "modules/baas/QuestionRecords.h"
#include "modules/storage/DictionaryStorageItem.h"
#include "network/Player.h"

class AIPlayer;
class QuestionOptionScript;
class QuizManager;

class OnlineChallengeManager : public engine::Component, public engine::Inspectable {
public:
    static constexpr engine::SceneInstance<OnlineChallengeManager> Instance{};

    // A fetch is asked for when the queue holds this many questions or fewer.
    static constexpr std::size_t QueueRefillThreshold = 3;
    static constexpr float AnswerSoundVolume = 0.8f;
    static constexpr float AfterAnswerDelay = 2.5f;
    static constexpr float AfterTimeOutDelay = 1.5f;
    static constexpr float AfterOpponentStatusDelay = 1;
    static constexpr float LeaveRoomAfterEnd = 5;
    // How long the header's gold waits for the finish screen to count the gold won and
    // fly it there (the counting takes some 7 s at most).
    static constexpr float WonGoldHoldSeconds = 12;
    static constexpr int CountDownFrom = 3;

    bool GameHasStarted = false;
    bool GameHasEnded = false;
    int32_t correctAnswers = 0;
    int32_t wrongAnswers = 0;
    int32_t opponentQuestionOrder = 0;
    int32_t opponentCorrectAnswers = 0;
    int32_t opponentWrongAnswers = 0;
    bool IsPlayingVSAI = false;
    engine::Handle<::AIPlayer> AIPlayer;

    // Widgets of the scene.
    engine::Handle<engine::GameObject> SearchForOpponent;
    engine::Handle<engine::GameObject> QuizObject;
    engine::Handle<engine::GameObject> FinishObject;
    engine::Handle<engine::ui::Text> StatusText;
    engine::Handle<OnlineChallengeCard> PlayerCard;
    engine::Handle<OnlineChallengeCard> OpponenetCard;
    engine::Handle<OnlineChallengeCard> IntroPlayerCard;
    engine::Handle<OnlineChallengeCard> IntroOpponenetCard;
    engine::Handle<engine::ui::Text> CountDownText;
    engine::Handle<engine::GameObject> ShareOnFacebookIcon;
    // The quiz screen's counter of the question being played.
    engine::Handle<engine::ui::Text> QuestionNumberText;
    engine::AudioClipRef CountDownSound;
    engine::AudioClipRef StartQuizSound;

    // The result screen, with its head-to-head score and play-again flow.
    engine::Handle<OnlineChallengeFinishUI> FinishUI;

    // The prize factor of the match being entered (1, or 2 for the double challenge).
    static int PrizeMultiplyFactor();

    // From the "start_race" handler.
    void BeforeQuizStart();
    void StartQuizAfterWhile(float delay);
    void StartQuiz();
    void ShowQuestion();
    void CheckQueue();
    // From the "q_ids" handler: fetch exactly these questions, in this order.
    void loadNewQuestions(const std::string& idsString);
    // From the "p_status" handler and the simulated opponent.
    void SetOpponentStatus(int32_t order, int32_t correct, int32_t wrong);

    void EndGameAndShowPanel();
    void ShowFinishUI();
    void ShowQuizUI();
    void ShowLoadingQuestionPanel();
    void HideLoadingQuestionPanel();
    void EndGameProgress(bool EndNow);

    // The result screen's buttons.
    void ShareOnFacebookOnClick();
    void BackToHome();
    void PlayAgainOnClic();
    // Play-again against the simulated opponent: nothing is sent; after a few seconds
    // the opponent "did not answer".
    engine::Task<> SimulatePlayingVSStranger();
    void RequestFriendScoreBoard();
    // The head-to-head score against the current friend ("me", "opp"), kept by the
    // result screen's scoreboard; null before it is opened.
    Tovaro::Storage::DictionaryStorageItem* FriendScoreboardStorage();

    // The local player picks the questions (the room's master, or alone).
    bool IsMaster() const;
    bool OpponentHasLeft() const;
    // The matchmaking controller tells the match who the opponent is and whether it left.
    void OpponentChanged(const std::optional<NetworkHandler::Player>& opponent, bool left);
    bool IsWaitingForOpponent() const { return waitingForOpponent_; }
    // Leaves for the map when the match was entered from it, else for the friends scene.
    void Leave();
    // What the result screen shows of the match as it stands.
    OnlineMatchResult Result() const;

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Task<> CountDownAndStart(float delay);
    engine::Task<> showQuestionOrWaitOpponent(float delay, bool showLoadingPanelIfNeeded);
    void RunShowQuestionOrWait(float delay, bool showLoadingPanelIfNeeded);
    void ShowNextQuestion();
    void OnAnswerChoose(QuestionOptionScript& option);
    void OnTimeIsUp();
    // Tells the other phone the local status ("p_status").
    void SyncMyAnswersStatus();
    void OnNewQuestionShow(int order);
    void OnGameEnd(int order);
    void OnQuestionsBatch(const Tovaro::BaaS::GetQuestionsResult& result);
    void OpponentLeftDuringMatch();
    void LocalPlayerDropped();
    void OnBackPress();
    // The opponent's account as the result screen and play-again know it.
    Tovaro::BaaS::player OpponentRecord() const;
    static QuizManager* Quiz();

    engine::ScopedConnection answer_, timeUp_, newQuestion_, gameEnd_, playerDropped_, back_;
    engine::ScopedConnection opponentLeftInMatch_, opponentLeftWhileWaiting_;
    engine::ScopedConnection sendEmoji_, sendMessage_, replayVsSimulated_;
    engine::ScopedConnection questionsIds_, status_, emojiIcon_, emojiMessage_;
    engine::ScopedConnection aiPlaying_, aiStarted_;
    std::optional<NetworkHandler::Player> opponent_;
    bool opponentLeft_ = true;
    std::vector<engine::TaskHandle> waits_;
    engine::TaskHandle startRace_;
    engine::TaskHandle replay_;
    // Every "q_ids" list already fetched: a re-sent call must not queue its batch twice.
    std::set<std::string> loadedIds_;
    bool waitingForOpponent_ = false;
    bool settled_ = false;
};
