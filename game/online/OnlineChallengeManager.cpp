/*
 * Drives one online match from scene load to settlement, reacting to quiz events, the other
 * phone's calls and room departures. Awake connects the other phone's calls and Start connects the
 * quiz, the simulated opponent and the emoji panel. BeforeQuizStart must then reset the match
 * state before the countdown leads to StartQuiz and the first question. After that, answers,
 * time-outs and opponent statuses each start a delayed check in showQuestionOrWaitOpponent, which
 * compares both sides' counters and ends the match, shows the next question or waits.
 * EndGameProgress closes the match, and settled_ keeps OnGameEnd from paying out twice.
 */
#include "game/online/OnlineChallengeManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/RunServices.h"
#include "engine/ui/ClipPlayer.h"
#include "game/map/MapProgress.h"
#include "game/market/AdsManager.h"
#include "game/online/AIPlayer.h"
#include "game/online/EmojisAndMessagesPanelUI.h"
#include "game/online/FriendScoreboard.h"
#include "game/online/NetworkManualRPCs.h"
#include "game/online/OnlineMatchCalls.h"
#include "game/online/OnlineChallengePlayAgain.h"
#include "game/quiz/QuestionOptionScript.h"
#include "game/quiz/QuizManager.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSession.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentBackground.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/DialogsUI.h"
#include "network/Game.h"
#include "network/RPCHandler.h"
#include "platform/Log.h"

using NetworkHandler::Game;
using NetworkHandler::RPCHandler;
using platform::Log;

namespace {

constexpr const char* kSearching = "جاري البحث عن خصم";
// The opponent's display name is appended directly, so the trailing space is part of the text.
constexpr const char* kWaitingFor = "بانتظار انضمام ";
constexpr const char* kOpponentLeft = "خرج خصمك من المسابقة, يمكنك إكمال السباق وحيداً والحصول على الجائزة";
constexpr const char* kConnectionLost = "حدث خلل في اتصالك مع السيرفر, سيتم إنهاء السباق";
constexpr const char* kNoAnswer = "لم يتجاوب خصمك مع طلب التحدي, يمكنك المحاولة مرةً أخرى";
// A by-ids fetch that failed is asked again after this long: the master sends a batch once.
constexpr float kRefetchIdsAfter = 1;
// Bounds, in seconds, of the pretended wait for the simulated opponent's answer to a play-again
// request.
constexpr int kReplayWaitMin = 7;
constexpr int kReplayWaitMax = 11;

// A handle whose object is unset or gone gives null and is skipped, so callers can pass optional
// widgets without checking.
void SetActive(const engine::Handle<engine::GameObject>& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

// The handle refers to the card component; its owning object is what gets switched, so the whole
// card appears or disappears.
void SetCardActive(const engine::Handle<OnlineChallengeCard>& card, bool on) {
    if (auto* c = card.Get()) c->Owner().SetActive(on);
}

void PlaySound(const engine::AudioClipRef& clip, float volume = 1) {
    if (auto* audio = AudioSourcesManager::Instance.Get(); audio && clip) audio->PlaySound(clip, volume);
}

}  // namespace

// Can be null, when the scene has no quiz manager or when it is destroyed before this component,
// so callers must check.
QuizManager* OnlineChallengeManager::Quiz() { return QuizManager::Instance.Get(); }

// Without a session the factor is 1, which leaves the gold amounts unmultiplied.
int OnlineChallengeManager::PrizeMultiplyFactor() {
    GameSession* session = GameSession::Current();
    return session ? session->PrizeMultiplyFactor : 1;
}

// Against the simulated opponent the local player picks the questions whatever the network flag
// says.
bool OnlineChallengeManager::IsMaster() const { return IsPlayingVSAI || Game::player().isMasterClient; }

bool OnlineChallengeManager::OpponentHasLeft() const { return opponentLeft_; }

// Only stores the state. Moving a waiting question on is left to the OnOpponentDissconnected
// handlers. Until the first call opponentLeft_ is true, so the match behaves as if nobody were on
// the other side.
void OnlineChallengeManager::OpponentChanged(const std::optional<NetworkHandler::Player>& opponent, bool left) {
    opponent_ = opponent;
    opponentLeft_ = left;
}

void OnlineChallengeManager::Awake() {
    Instance.Set(*this);
    // A handle assigned beforehand is kept; otherwise the component is looked up on this same
    // object.
    if (!AIPlayer) AIPlayer = engine::Handle<::AIPlayer>(Owner().GetComponent<::AIPlayer>());
    PermanentBackground::Show();
    QuizManager::Mode() = QuizMode::OnlineChallange;
    QuizManager::CastleChallengeType() = CastleChallengeType::Normal;
    SetActive(SearchForOpponent, true);
    // The queue is static and outlives a scene. Questions left in it would be played before the
    // agreed ones and put this phone out of step with the opponent.
    QuizManager::QuestionsQueue().clear();
    if (auto* status = StatusText.Get()) {
        const auto& friendRecord = GameManagerScript::Session().OpponentFriend;
        // The opponent is named only when the mode expects a particular player and the session
        // holds that player's record; otherwise the general searching text is shown.
        const bool expected = GameManagerScript::IsOnlineModeVSFriend() || GameManagerScript::IsOnlineModeVSStranger();
        status->SetText(expected && friendRecord ? kWaitingFor + friendRecord->DisplayName : kSearching);
    }
    SetActive(FinishObject, false);
    SetActive(QuizObject, false);
    back_ = BackButtonPress::OnBackPress.Add([this] { OnBackPress(); }, *this);
    // The other phone's calls for this match.
    auto& calls = engine::RunService<OnlineMatchCalls>();
    questionsIds_ = calls.QuestionsIdsArrived.Add([this](const std::string& ids) { loadNewQuestions(ids); }, *this);
    status_ = calls.StatusArrived.Add([this](int32_t order, int32_t correct, int32_t wrong) {
        SetOpponentStatus(order, correct, wrong);
    }, *this);
    emojiIcon_ = calls.EmojiIconArrived.Add([](const std::string& icon) {
        if (auto* panel = EmojisAndMessagesPanelUI::Instance()) panel->ShowCloudForEmoji(icon, false);
    }, *this);
    emojiMessage_ = calls.EmojiMessageArrived.Add([](const std::string& message) {
        if (auto* panel = EmojisAndMessagesPanelUI::Instance()) panel->ShowCloudForMessage(message, false);
    }, *this);
    if (auto* ai = AIPlayer.Get()) ai->Disable();
    AdsManager::RequestAdMobInterstitialIfNeeded();
}

void OnlineChallengeManager::Start() {
    // Connected for the component's whole life, unlike the opponent's departure, which is handled
    // only from BeforeQuizStart on. LocalPlayerDropped itself filters out drops before the start.
    playerDropped_ = RPCHandler::OnPlayerDissconnected.Add([this](const auto&) { LocalPlayerDropped(); }, *this);
    if (QuizManager* quiz = Quiz()) {
        answer_ = quiz->OnAnswerChoose.Add([this](QuestionOptionScript& option) { OnAnswerChoose(option); }, *this);
        timeUp_ = quiz->OnTimeIsUp.Add([this] { OnTimeIsUp(); }, *this);
        newQuestion_ = quiz->OnNewQuestionShow.Add([this](int order) { OnNewQuestionShow(order); }, *this);
        // OnGameEnd can be reached through this event and directly from EndGameProgress; whichever
        // comes first settles the match.
        gameEnd_ = quiz->OnGameEnd.Add([this](int order) { OnGameEnd(order); }, *this);
    } else {
        Log::Warning("OnlineChallengeManager: the scene has no quiz manager");
    }
    if (auto* panel = EmojisAndMessagesPanelUI::Instance()) {
        sendEmoji_ = panel->OnSendEmoji.Add([](std::string_view name) { NetworkManualRPCs::SendEmojiIcon(name); }, *this);
        sendMessage_ =
            panel->OnSendMessage.Add([](std::string_view name) { NetworkManualRPCs::SendEmojiMessage(name); }, *this);
    }
    if (auto* ai = AIPlayer.Get()) {
        // IsPlayingVSAI follows the simulated opponent's own state. IsMaster, OpponentRecord and
        // PlayAgainOnClic depend on it.
        aiPlaying_ = ai->OnPlayingChanged.Add([this](bool playing) { IsPlayingVSAI = playing; }, *this);
        aiStarted_ = ai->OnRaceStarted.Add([this] { CheckQueue(); }, *this);
    }
    if (auto* finish = FinishUI.Get())
        if (auto* again = finish->PlayAgain.Get())
            replayVsSimulated_ = again->OnPlayAgainVsSimulated.Add(
                [this] {
                    // Stopping the earlier run keeps a repeated press from ending in two dialogs.
                    replay_.Stop();
                    replay_ = StartTask(SimulatePlayingVSStranger());
                },
                *this);
    PermanentObjects::ShowHeader(false);
    if (auto* objects = PermanentObjects::Instance.Get())
        if (auto* footer = objects->Footer.Get()) footer->ShowHomeButton();
    if (auto* card = PlayerCard.Get()) card->SetPlayer(Game::player().DisplayName, Game::player().Avatar);
    // Both cards stay hidden until BeforeQuizStart, when an opponent is settled and the counts are
    // reset.
    SetCardActive(PlayerCard, false);
    SetCardActive(OpponenetCard, false);
}

void OnlineChallengeManager::OnDestroy() {
    // The tasks run on this object's members, so they are stopped before anything else is torn
    // down.
    for (auto& wait : waits_) wait.Stop();
    waits_.clear();
    startRace_.Stop();
    replay_.Stop();
    // A scene closed before the match ended is settled here. Passing true leaves the room at once
    // rather than after LeaveRoomAfterEnd seconds, as there will be no result screen to wait for.
    if (!GameHasEnded) EndGameProgress(true);
    PermanentObjects::ShowHeader(true);
    // The loading panel is shown through PermanentObjects and not by a widget of this scene, so a
    // wait still open has to take it down.
    if (waitingForOpponent_) PermanentObjects::HideLoading();
    Instance.Clear(*this);
    AdsManager::ShowAdmobInterstitialIfPossible();
}

// Must run before the countdown's StartQuiz: it clears the counters and the ended and settled
// flags of the previous match.
void OnlineChallengeManager::BeforeQuizStart() {
    if (QuizManager* quiz = Quiz()) {
        quiz->Initialize();
        quiz->isPaused = false;
    }
    correctAnswers = wrongAnswers = 0;
    // SetOpponentStatus rejects anything lower than what it holds. If 10 stayed here from an
    // earlier match, the new opponent's status for question 1 would be ignored as old.
    opponentQuestionOrder = opponentCorrectAnswers = opponentWrongAnswers = 0;
    GameHasStarted = true;
    GameHasEnded = false;
    settled_ = false;
    SetCardActive(PlayerCard, true);
    SetCardActive(OpponenetCard, true);
    if (auto* card = PlayerCard.Get()) card->SetCounts(0, 0);
    if (auto* card = OpponenetCard.Get()) card->SetCounts(0, 0);
    // From now on a departure concerns the running match. Assigning the connection replaces one
    // held from before, and EndGameProgress drops it.
    opponentLeftInMatch_ =
        RPCHandler::OnOpponentDissconnected.Add([this](const auto&) { OpponentLeftDuringMatch(); }, *this);
    // A random opponent has no head-to-head score to ask for.
    if (!GameManagerScript::IsOnlineModeVSRandom()) RequestFriendScoreBoard();
}

void OnlineChallengeManager::StartQuizAfterWhile(float delay) {
    // A second start replaces the countdown in progress, so StartQuiz cannot run twice from two of
    // them.
    startRace_.Stop();
    startRace_ = StartTask(CountDownAndStart(delay));
}

engine::Task<> OnlineChallengeManager::CountDownAndStart(float delay) {
    Log::Info("Start quiz after {}", delay);
    // The delay includes the countdown: with 5 seconds the wait is 2, then 3, 2, 1 are shown for a
    // second each and the quiz starts at 5. A delay below 3 does not shorten the three one-second
    // steps.
    co_await engine::Wait(delay - CountDownFrom);
    auto* text = CountDownText.Get();
    if (text) text->Owner().SetActive(true);
    for (int left = CountDownFrom; left > 0; --left) {
        // The handle is resolved again on each step because the text may have been destroyed
        // during the wait.
        if ((text = CountDownText.Get())) {
            text->SetText(std::to_string(left));
            if (auto* clip = text->Owner().GetComponent<engine::ui::ClipPlayer>()) clip->Play();
        }
        PlaySound(CountDownSound);
        co_await engine::Wait(1);
    }
    StartQuiz();
}

void OnlineChallengeManager::StartQuiz() {
    Log::Info("StartQuiz");
    PlaySound(StartQuizSound);
    SetActive(SearchForOpponent, false);
    ShowQuizUI();
    ShowQuestion();
    if (QuizManager* quiz = Quiz()) quiz->StartQuizBackgroundMusic();
}

void OnlineChallengeManager::ShowQuizUI() {
    SetActive(QuizObject, true);
    SetActive(FinishObject, false);
    PermanentObjects::HideLoading();
}

void OnlineChallengeManager::ShowQuestion() {
    // Only the side that picks questions refills here, before the question is taken, so that the
    // next batch and its ids are on their way while some questions are still queued.
    if (IsMaster()) CheckQueue();
    if (QuizManager* quiz = Quiz()) quiz->ShowQuestion();
}

void OnlineChallengeManager::CheckQueue() {
    QuizManager* quiz = Quiz();
    if (!quiz) return;
    // With 4 questions left nothing happens; at 3 a batch is requested. The loading flag keeps a
    // second request from starting while one is under way.
    if (QuizManager::QuestionsQueue().size() > QueueRefillThreshold || quiz->loadingNewQuestions) return;
    // While the master is present the other phone waits for its ids, since choosing its own
    // questions would give the players different ones. Once the opponent has left there is nobody
    // to agree with, and it may fetch for itself.
    if (!IsMaster() && OpponentHasLeft()) return;
    Log::Info("Should Load new questions from server");
    // The reply may come after the scene has closed, so the callback holds a handle and does
    // nothing if the match is gone.
    engine::Handle<OnlineChallengeManager> self(this);
    quiz->loadNewQuestions([self](const Tovaro::BaaS::GetQuestionsResult& result) {
        if (auto* match = self.Get()) match->OnQuestionsBatch(result);
    });
}

void OnlineChallengeManager::OnQuestionsBatch(const Tovaro::BaaS::GetQuestionsResult& result) {
    // Tests the network flag rather than IsMaster(), which is also true against the simulated
    // opponent, where there is no other phone to receive the ids.
    if (result.isError || !Game::player().isMasterClient || !Game::connected()) return;
    std::vector<int32_t> ids;
    ids.reserve(result.Questions.size());
    // The order of the ids is kept, because the other phone plays them in the order it receives
    // them.
    for (const auto& question : result.Questions) ids.push_back(question.Id);
    NetworkManualRPCs::SendQuestionsIds(ids);
}

void OnlineChallengeManager::loadNewQuestions(const std::string& idsString) {
    QuizManager* quiz = Quiz();
    if (!quiz) return;
    // A call re-sent after a lost reply arrives a second time; its batch is queued once,
    // or this phone would run ahead of the master's order from then on.
    if (!loadedIds_.insert(idsString).second) {
        Log::Info("q_ids already loaded: {}", idsString);
        return;
    }
    engine::Handle<OnlineChallengeManager> self(this);
    quiz->loadNewQuestions(
        [self, idsString](const Tovaro::BaaS::GetQuestionsResult& result) {
            auto* match = self.Get();
            // Only a connection error is retried. After success or another kind of error the list
            // stays in loadedIds_ and a repeat of it is ignored.
            if (!match || !result.isError || result.Error != Tovaro::BaaS::Error::InternetConnection) return;
            // The master sends each batch once: fetch it again once the line is back
            // rather than lose it.
            match->loadedIds_.erase(idsString);
            // Erasing the ids first lets the retry pass the duplicate check. The handle and the
            // ids are parameters, not captures, because a coroutine copies its parameters into its
            // own frame while the lambda object is gone by the time it resumes.
            match->StartTask([](engine::Handle<OnlineChallengeManager> again, std::string ids) -> engine::Task<> {
                co_await engine::Wait(kRefetchIdsAfter);
                // The match may have closed or ended during the wait; then the batch is no longer
                // wanted.
                if (auto* m = again.Get(); m && !m->GameHasEnded) m->loadNewQuestions(ids);
            }(self, idsString));
        },
        idsString);
}

// Takes totals, not increments. With order 5 and counts 3 and 1 held, a status for order 4 is
// dropped, as is one whose counts add up to less than 4. An exact repeat passes, stores the same
// values and merely starts another check.
void OnlineChallengeManager::SetOpponentStatus(int32_t order, int32_t correct, int32_t wrong) {
    // The counts only grow: a re-sent status that arrives after a newer one is old news,
    // and taking it would make the two phones settle different matches.
    if (order < opponentQuestionOrder || correct + wrong < opponentCorrectAnswers + opponentWrongAnswers) {
        Log::Info("p_status {} {} {} is older than the one held; ignored", order, correct, wrong);
        return;
    }
    opponentQuestionOrder = order;
    opponentCorrectAnswers = correct;
    opponentWrongAnswers = wrong;
    if (auto* card = OpponenetCard.Get()) card->SetCounts(wrong, correct);
    // No loading panel is requested, since the local player may still be answering. This check is
    // also what releases a player who is already waiting.
    RunShowQuestionOrWait(AfterOpponentStatusDelay, false);
}

void OnlineChallengeManager::OnAnswerChoose(QuestionOptionScript& option) {
    QuizManager* quiz = Quiz();
    if (option.isCorrectAnswer) {
        ++correctAnswers;
        if (quiz) PlaySound(quiz->CorrectAnswer, AnswerSoundVolume);
    } else {
        ++wrongAnswers;
        if (quiz) PlaySound(quiz->WrongAnswer, AnswerSoundVolume);
    }
    // Sent after the counter has changed, so the opponent receives totals that include this
    // answer.
    SyncMyAnswersStatus();
    RunShowQuestionOrWait(AfterAnswerDelay, true);
}

void OnlineChallengeManager::SyncMyAnswersStatus() {
    const QuizManager* quiz = Quiz();
    if (!quiz) return;
    // Sends the full totals each time, so a later status makes up for one that was lost.
    NetworkManualRPCs::SyncMyAnswersStatus(quiz->QuestionOrder, correctAnswers, wrongAnswers);
}

void OnlineChallengeManager::OnTimeIsUp() {
    // Running out of time counts as a wrong answer, and so also adds to the gold lost in a defeat.
    ++wrongAnswers;
    SyncMyAnswersStatus();
    RunShowQuestionOrWait(AfterTimeOutDelay, true);
}

void OnlineChallengeManager::OnNewQuestionShow(int order) {
    if (auto* text = QuestionNumberText.Get()) text->SetText(std::to_string(order));
}

void OnlineChallengeManager::RunShowQuestionOrWait(float delay, bool showLoadingPanelIfNeeded) {
    // Several checks can be pending at once, for example one from the player's answer and one from
    // the opponent's status. Finished ones are dropped here, and the rest are kept so that
    // OnDestroy can stop them.
    std::erase_if(waits_, [](const engine::TaskHandle& task) { return !task.Running(); });
    waits_.push_back(StartTask(showQuestionOrWaitOpponent(delay, showLoadingPanelIfNeeded)));
}

engine::Task<> OnlineChallengeManager::showQuestionOrWaitOpponent(float delay, bool showLoadingPanelIfNeeded) {
    if (auto* card = PlayerCard.Get()) card->SetCounts(wrongAnswers, correctAnswers);
    co_await engine::Wait(delay);
    QuizManager* quiz = Quiz();
    // While the player can still choose an option the current question is open, so there is
    // nothing to decide yet; the player's own answer or time-out starts another check. The state
    // is read after the wait because it may have changed meanwhile.
    if (!quiz || quiz->canChooseOption || GameHasEnded) co_return;
    const int n = quiz->QuestionOrder;
    if (n >= GameSettings::Get().OnlineQuestionsCount) {
        // With a count of 10, both at question 10 and 6 right against 5 ends the match, while 6
        // against 6 goes on to question 11.
        const bool bothDone = opponentQuestionOrder == n && correctAnswers != opponentCorrectAnswers;
        // If the opponent left after question 8 with 4 right, a player with 5 right at question 10
        // ends there. With 4 or fewer the player goes on alone until ahead.
        const bool aheadAlone = opponentQuestionOrder != n && OpponentHasLeft() && correctAnswers > opponentCorrectAnswers;
        if (bothDone || aheadAlone) {
            Log::Info("showQuestionOrWaitOpponent.EndGameAndShowPanel");
            EndGameAndShowPanel();
            co_return;
        }
    }
    // At question 4 an opponent status of 4 moves on, while 3 means the opponent is still
    // answering. Ties past the last regular question also continue through here.
    if (opponentQuestionOrder >= n || OpponentHasLeft()) {
        ShowNextQuestion();
        co_return;
    }
    // Several checks may reach this point for the same question; one connection is enough, and a
    // second would advance twice when the opponent leaves.
    if (!opponentLeftWhileWaiting_.Connected())
        opponentLeftWhileWaiting_ = RPCHandler::OnOpponentDissconnected.Add(
            [this](const auto&) {
                if (!GameHasEnded) ShowNextQuestion();
            },
            *this);
    waitingForOpponent_ = true;
    if (showLoadingPanelIfNeeded) ShowLoadingQuestionPanel();
}

void OnlineChallengeManager::ShowNextQuestion() {
    // Dropped before the next question appears; otherwise a later departure would skip a question
    // the player is still answering.
    opponentLeftWhileWaiting_.Disconnect();
    if (waitingForOpponent_) HideLoadingQuestionPanel();
    waitingForOpponent_ = false;
    ShowQuestion();
}

void OnlineChallengeManager::ShowLoadingQuestionPanel() { PermanentObjects::ShowLoading(); }

void OnlineChallengeManager::HideLoadingQuestionPanel() { PermanentObjects::HideLoading(); }

void OnlineChallengeManager::OpponentLeftDuringMatch() {
    // Nobody else picks questions now; a batch the master fetched and never sent is
    // fetched here instead.
    Game::player().isMasterClient = true;
    if (GameHasEnded) return;
    // Works because the master flag was set above: CheckQueue lets a master fetch even before
    // OpponentHasLeft reports the departure.
    CheckQueue();
    QuizManager* quiz = Quiz();
    if (quiz) quiz->isPaused = true;
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    engine::Handle<OnlineChallengeManager> self(this);
    dialogs->GetConfirmDialog()
        .SetText(kOpponentLeft)
        .GreenButtonOnClick([] {
            // The quiz is looked up when the button is pressed, as it may be gone by then.
            if (QuizManager* q = QuizManager::Instance.Get()) q->isPaused = false;
        })
        .SetRedButtonText("الخروج")
        .RedButtonOnClick([self] {
            if (auto* match = self.Get()) match->EndGameAndShowPanel();
        })
        .Show();
}

void OnlineChallengeManager::LocalPlayerDropped() {
    Game::player().isMasterClient = true;
    // Before the start matchmaking answers it (the simulated opponent or another try).
    if (!GameHasStarted || OpponentHasLeft() || GameHasEnded) return;
    // Unlike the opponent's departure, this offers no way to continue: the dialog's button ends
    // the match with the counts as they stand.
    if (QuizManager* quiz = Quiz()) quiz->isPaused = true;
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    engine::Handle<OnlineChallengeManager> self(this);
    dialogs->GetInfoDialog()
        .SetText(kConnectionLost)
        .ButtonOnClick([self] {
            if (auto* match = self.Get()) match->EndGameAndShowPanel();
        })
        .Show();
}

void OnlineChallengeManager::EndGameAndShowPanel() {
    Log::Info("EndGameAndShowPanel");
    // Settles before the result screen opens. Passing false keeps the room for LeaveRoomAfterEnd
    // seconds more.
    EndGameProgress(false);
    ShowFinishUI();
}

void OnlineChallengeManager::ShowFinishUI() {
    SetCardActive(PlayerCard, false);
    SetCardActive(OpponenetCard, false);
    SetActive(QuizObject, false);
    SetActive(SearchForOpponent, false);
    // Cleared along with hiding the panel, so OnDestroy does not hide the loading panel a second
    // time.
    waitingForOpponent_ = false;
    PermanentObjects::HideLoading();
    // The result screen fills itself when it is enabled: the result goes in first.
    if (auto* finish = FinishUI.Get()) finish->Show(Result());
    else SetActive(FinishObject, true);
}

Tovaro::BaaS::player OnlineChallengeManager::OpponentRecord() const {
    const auto& known = GameManagerScript::Session().OpponentFriend;
    if (known && !GameManagerScript::IsOnlineModeVSRandom()) return *known;
    Tovaro::BaaS::player record;
    // In random mode the session's record is used only against the simulated opponent. A real
    // opponent is described from the network player below, and with neither the record stays
    // empty.
    if (IsPlayingVSAI && known) return *known;
    if (opponent_) {
        record.BaseId = std::to_string(opponent_->BaseId);
        record.Id = std::to_string(opponent_->Id);
        record.DisplayName = opponent_->DisplayName;
        record.Avatar = opponent_->Avatar;
    }
    return record;
}

// Gathers a snapshot for the result screen. Missing cards or images simply leave the picture
// fields at their defaults.
OnlineMatchResult OnlineChallengeManager::Result() const {
    OnlineMatchResult r;
    r.PlayerName = Game::player().DisplayName;
    if (const auto* card = PlayerCard.Get())
        if (const auto* image = card->Picture.Get()) r.PlayerPicture = image->GetPicture();
    r.PlayerAvatar = Game::player().Avatar;
    r.HasOpponent = opponent_.has_value();
    if (r.HasOpponent) {
        r.OpponentName = opponent_->DisplayName;
        r.OpponentAvatar = opponent_->Avatar;
        if (const auto* card = OpponenetCard.Get())
            if (const auto* image = card->Picture.Get()) r.OpponentPicture = image->GetPicture();
    }
    r.correctAnswers = correctAnswers;
    r.wrongAnswers = wrongAnswers;
    r.opponentCorrectAnswers = opponentCorrectAnswers;
    r.opponentWrongAnswers = opponentWrongAnswers;
    r.PrizeMultiplyFactor = PrizeMultiplyFactor();
    r.FromMap = GameManagerScript::IsOnlineModeVSRandom();
    r.VsSimulated = IsPlayingVSAI;
    r.Opponent = OpponentRecord();
    return r;
}

void OnlineChallengeManager::EndGameProgress(bool EndNow) {
    Log::Info("EndGameProgress");
    // Both departure handlers go first, so an opponent leaving during the ending opens no dialog
    // and brings up no further question.
    opponentLeftInMatch_.Disconnect();
    opponentLeftWhileWaiting_.Disconnect();
    // A countdown still running would otherwise start the quiz after the match had ended.
    startRace_.Stop();
    QuizManager* quiz = Quiz();
    if (quiz) {
        quiz->isPaused = true;
        quiz->StopQuizMusic();
    }
    if (Game::connected() && Game::room()) {
        if (EndNow) NetworkHandler::Room::LeaveCurrent();
        else Game::room()->leaveAfterWhile(LeaveRoomAfterEnd);
    }
    // May settle the match through OnGameEnd; settled_ shows below whether it did.
    if (quiz) quiz->EndGame();
    // Without the quiz (it may go first when the scene closes) the match settles here.
    if (!settled_) OnGameEnd(quiz ? quiz->QuestionOrder : 0);
}

void OnlineChallengeManager::OnGameEnd(int) {
    if (settled_) return;
    // Set before any gold or wins change, so a repeated call stops at the check above.
    settled_ = true;
    GameHasEnded = true;
    PermanentObjects::ShowHeader(true);
    const int factor = PrizeMultiplyFactor();
    Tovaro::Store::InventoryItem* gold = PermanentObjects::Golds();
    auto* game = GameManagerScript::Instance.Get();
    // The comparison is strict, so a match cut short at equal counts goes down the losing branch.
    const bool won = correctAnswers > opponentCorrectAnswers;
    Log::Info("Online match settled: {} right, {} wrong against {} right; {}", correctAnswers, wrongAnswers,
              opponentCorrectAnswers, won ? "won" : "lost");
    // With factor 2, a win with 6 right answers adds 12 gold. A loss with 4 wrong answers costs 8,
    // but a player holding 5 loses just those 5.
    if (gold) {
        if (won) {
            // Seen arriving when the finish screen has counted the player's coins.
            PermanentObjects::HoldGold(WonGoldHoldSeconds);
            gold->Increase(factor * correctAnswers);
        } else if (wrongAnswers > 0) {
            // Never more than the player has: the rest of the loss is forgiven.
            gold->Decrease(std::min(factor * wrongAnswers, gold->GetBalance()));
        }
    }
    if (game) {
        auto& wins = game->CumulativeOnlineWinsStorage;
        // A running balance rather than a count: up one for a win, down one otherwise, and saved
        // at once.
        wins.Set(wins.Get() + (won ? 1 : -1)).Save();
    } else {
        Log::Warning("OnlineChallengeManager: no game state to count the online win or loss");
    }
    // Matches against friends do not move the player on the map; wins against random or known
    // strangers do.
    if (won && !GameManagerScript::IsOnlineModeVSFriend())
        if (MapProgress* progress = MapProgress::Current()) {
            // From where the economy says the player stands, not from the last map visit.
            progress->Derive();
            progress->MoveToNextNode();
        }
}

void OnlineChallengeManager::OnBackPress() {
    // Once the match has ended nothing can be lost by leaving, so no confirmation is asked.
    if (GameHasEnded) {
        Leave();
        return;
    }
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    engine::Handle<OnlineChallengeManager> self(this);
    dialogs->GetConfirmDialog()
        .SetText("هل أنت متأكد؟ سيتم إنهاء السباق")
        .GreenButtonOnClick([self] {
            // Leave only changes the scene; an unfinished match is then settled by OnDestroy.
            if (auto* match = self.Get()) match->Leave();
        })
        .Show();
}

void OnlineChallengeManager::Leave() {
    if (GameManagerScript::IsOnlineModeVSRandom()) SceneLoader::GoToMap();
    else SceneLoader::GoToFriendsScene();
}

void OnlineChallengeManager::ShareOnFacebookOnClick() {
    if (auto* finish = FinishUI.Get()) finish->ShareOnFacebookOnClick();
}

void OnlineChallengeManager::BackToHome() {
    // Without a result screen the main scene is opened directly, so the button still works.
    if (auto* finish = FinishUI.Get()) finish->BackToHome();
    else SceneLoader::GoToMainScene();
}

void OnlineChallengeManager::PlayAgainOnClic() {
    // Against the simulated opponent nothing is sent, whether or not the result is shown.
    if (IsPlayingVSAI) {
        replay_.Stop();
        replay_ = StartTask(SimulatePlayingVSStranger());
        return;
    }
    if (auto* finish = FinishUI.Get()) finish->PlayAgainOnClic();
}

engine::Task<> OnlineChallengeManager::SimulatePlayingVSStranger() {
    PermanentObjects::ShowLoading();
    // The wait is drawn anew on each attempt, so repeated requests do not all take the same time.
    co_await engine::Wait(static_cast<float>(GetEngine().Rng().Range(kReplayWaitMin, kReplayWaitMax + 1)));
    PermanentObjects::HideLoading();
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) co_return;
    engine::Handle<OnlineChallengeManager> self(this);
    dialogs->GetConfirmDialog()
        .SetText(kNoAnswer)
        .SetGreenButtonText("مرةً أخرى")
        .GreenButtonOnClick([self] {
            // Goes back through PlayAgainOnClic, so against the simulated opponent each retry
            // repeats the wait and ends in this same dialog.
            if (auto* match = self.Get()) match->PlayAgainOnClic();
        })
        .SetRedButtonText("إلغاء")
        .Show();
}

void OnlineChallengeManager::RequestFriendScoreBoard() {
    auto* finish = FinishUI.Get();
    auto* board = finish ? finish->Scoreboard.Get() : nullptr;
    const auto& opponent = GameManagerScript::Session().OpponentFriend;
    // Needs the result screen, its scoreboard and a known opponent; if one is missing no request
    // is made.
    if (board && opponent) board->RequestFriendScoreBoard(opponent->Id);
}

Tovaro::Storage::DictionaryStorageItem* OnlineChallengeManager::FriendScoreboardStorage() {
    auto* finish = FinishUI.Get();
    auto* board = finish ? finish->Scoreboard.Get() : nullptr;
    // The pointer refers to storage held by the scoreboard, so callers should ask again rather
    // than keep it.
    return board && board->FriendScoreboardStorage ? &*board->FriendScoreboardStorage : nullptr;
}

// Gives read-only access to the match state by name. The name must match exactly; an unknown one
// gives nullopt. IsMaster is computed at the time of the call.
std::optional<platform::Json> OnlineChallengeManager::Field(std::string_view name) const {
    if (name == "GameHasStarted") return platform::Json(GameHasStarted);
    if (name == "GameHasEnded") return platform::Json(GameHasEnded);
    if (name == "correctAnswers") return platform::Json(correctAnswers);
    if (name == "wrongAnswers") return platform::Json(wrongAnswers);
    if (name == "opponentQuestionOrder") return platform::Json(opponentQuestionOrder);
    if (name == "opponentCorrectAnswers") return platform::Json(opponentCorrectAnswers);
    if (name == "opponentWrongAnswers") return platform::Json(opponentWrongAnswers);
    if (name == "IsPlayingVSAI") return platform::Json(IsPlayingVSAI);
    if (name == "IsMaster") return platform::Json(IsMaster());
    if (name == "IsWaitingForOpponent") return platform::Json(waitingForOpponent_);
    return std::nullopt;
}
