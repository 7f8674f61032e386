/*
 * Runs a quiz match: fetches questions into a queue, draws them one at a time, counts their time
 * down and judges the pick. Initialize resets the state, a fetch fills the queue, and ShowQuestion
 * takes the front question or waits for the next batch. Update then runs the clock until
 * onOptionPicked or TimeIsUp closes the question. Moving on is left to whoever calls ShowQuestion
 * or ShowNewQuestionAfterWhile, and EndGame closes the match. The flags timeInProgress, isPaused,
 * isEnded and heldByDialog_ each stop the clock on their own.
 */
#include "game/quiz/QuizManager.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "game/quiz/FittedText.h"
#include "game/quiz/QuestionOptionScript.h"
#include "game/quiz/QuizShellLink.h"
#include "game/shell/GameSettings.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/DialogsUI.h"
#include "game/ui/DisplayText.h"
#include "platform/Log.h"

void QuizManager::Awake() {
    // The helps and the feedback screen read Instance in their Start, so it has to be set by then.
    Instance.Set(*this);
    if (!QuizScript) QuizScript = engine::Handle<QuizScriptUI>(Owner().World().FindComponent<QuizScriptUI>(true));
}

void QuizManager::Start() {
    // The options signal a press; the quiz judges it.
    if (QuizScriptUI* ui = QuizScript.Get())
        for (auto& option : ui->options)
            if (option) option->OnPicked.Add([this](QuestionOptionScript& picked) { onOptionPicked(picked); }, *this);
}

void QuizManager::onOptionPicked(QuestionOptionScript& option) {
    // Open from the drawing of a question until its first pick or time-out, so a second press on
    // the same question is ignored.
    if (!canChooseOption) return;
    if (option.isCorrectAnswer) {
        option.setColor(successOptionsColor);
    } else {
        option.setColor(wrongOptionsColor, engine::ui::style::kText);
        colorizeRightOption();
    }
    // Comes after the colouring, so listeners of OnAnswerChoose find the options already coloured.
    onAnswerChooseManager(option);
}

void QuizManager::Initialize() {
    QuestionOrder = 0;
    timer = 0;
    totalTimer = 0;
    correctAnswer = 0;
    loadingNewQuestions = false;
    timeInProgress = false;
    canChooseOption = false;
    isEnded = false;
    // The clock stays stopped until a batch arrives without an error.
    isPaused = true;
    QuizShellLink::OnConfirmOnButtonsClick.Invoke(true, QuizShellLink::ConfirmLeaveMatchMessage);
    if (QuizScriptUI* ui = QuizScript.Get(); ui && ui->Owner().ActiveInHierarchy()) {
        for (auto& option : ui->options)
            if (option && option->Text) option->Text->SetText({});
        if (ui->questionBody && ui->questionBody->Text) ui->questionBody->Text->SetText({});
        ui->optionsToDefaultColor();
    }
    // Raised last, so listeners find the match already reset.
    OnMatchInitialize.Invoke();
}

void QuizManager::loadNewQuestions(QuestionsCallback resultCallback) { loadNewQuestions(std::move(resultCallback), {}); }

void QuizManager::loadNewQuestions(QuestionsCallback resultCallback, const std::string& idsString) {
    OnGetQuestionFromServerStarted.Invoke();
    GetQuestions(std::move(resultCallback), idsString);
}

void QuizManager::GetQuestions(QuestionsCallback resultCallback, const std::string& idsString) {
    // Only a warning: the request still goes out, and its questions still reach the queue.
    if (!resultCallback) platform::Log::Warning("QuizManager.GetQuestions: no result callback given");
    loadingNewQuestions = true;
    Tovaro::BaaS::GetQuestionsRequest request;
    request.Order = QuestionOrder;
    request.Ids = idsString;
    request.Mode = std::string(QuizModeName(Mode()));
    request.ChallengeType = std::string(CastleChallengeTypeName(CastleChallengeType()));
    engine::Handle<QuizManager> self(this);
    Tovaro::BaaS::API::GetQuestions(
        request, [self, callback = std::move(resultCallback)](const Tovaro::BaaS::GetQuestionsResult& result) {
            // The scene that asked is gone: its match and its callback went with it.
            if (QuizManager* quiz = self.Get()) quiz->OnQuestionsArrived(result, callback);
        });
}

void QuizManager::OnQuestionsArrived(const Tovaro::BaaS::GetQuestionsResult& result,
                                     const QuestionsCallback& callback) {
    loadingNewQuestions = false;
    if (result.isError) {
        platform::Log::Info("OnGetQuestion.Error = {}", Tovaro::BaaS::ErrorName(result.Error));
        isPaused = true;
    } else {
        isPaused = false;
        for (const auto& question : result.Questions) QuestionsQueue().push_back(question);
    }
    // The callback runs before the event. If it shows a question itself, that ends the wait, and
    // the event below does not draw another.
    if (callback) callback(result);
    // Raised after an error too. A waiting ShowQuestion then tries again and, if the queue is
    // still empty, goes back to waiting.
    OnGetQuestionsFromServer.Invoke();
}

std::optional<Tovaro::BaaS::QuestionResult> QuizManager::GetQuestionFromQueue() {
    // An empty queue leaves CurrentQuestion as it was, so the question on screen keeps its data
    // during the wait.
    if (QuestionsQueue().empty()) return std::nullopt;
    CurrentQuestion() = std::move(QuestionsQueue().front());
    QuestionsQueue().pop_front();
    return CurrentQuestion();
}

void QuizManager::ShowQuestion() {
    if (auto question = GetQuestionFromQueue()) {
        ShowQuestion(*question);
        return;
    }
    // One wait at a time: a second ShowQuestion while waiting would draw two questions
    // from the first batch that arrives.
    if (!waitForQuestions_.Connected())
        waitForQuestions_ = OnGetQuestionsFromServer.Add([this] { ShowQuestionWhenIsReady(); }, *this);
    loadingShown_ = true;
    QuizShellLink::OnLoadingIndicator.Invoke(true);
}

void QuizManager::ShowQuestionWhenIsReady() {
    waitForQuestions_.Disconnect();
    ShowQuestion();
}

// The time limit and the options' entrance read CurrentQuestion, not this argument, so both must
// be the same question. The queue path sets CurrentQuestion before calling here.
void QuizManager::ShowQuestion(const Tovaro::BaaS::QuestionResult& question) {
    // A question drawn by any way ends the wait: a caller that shows one from its fetch
    // callback would otherwise get a second one drawn right after it.
    waitForQuestions_.Disconnect();
    loadingShown_ = false;
    QuizShellLink::OnLoadingIndicator.Invoke(false);
    // Counted before the event, so listeners get the new number: 1 for the first question after
    // Initialize.
    ++QuestionOrder;
    // Must come before the options are filled below. The fifty-fifty help answers this event by
    // showing all the options, and the loop then hides them again for the entrance.
    OnNewQuestionShow.Invoke(QuestionOrder);

    QuizScriptUI* ui = QuizScript.Get();
    if (ui && ui->Slider) ui->Slider->SetValue(0);
    if (ui) ui->optionsToDefaultColor();
    canChooseOption = true;
    timeInProgress = true;

    if (ui && ui->questionBody && ui->questionBody->Text) {
        ui->questionBody->Text->SetText(DisplayText::SplitIntoLines(question.Question, QuestionCharsPerLine));
        FittedText::FitIfAny(*ui->questionBody->Text);
    }
    for (int i = 0; i < OptionsCount; ++i) {
        QuestionOptionScript* option = ui ? ui->options[static_cast<std::size_t>(i)].Get() : nullptr;
        if (!option) continue;
        option->hide();
        option->removedByHelp = false;
        // With two answers, slots 0 and 1 get their text; later slots are emptied and the entrance
        // passes them by.
        const bool present = static_cast<std::size_t>(i) < question.Options.size();
        if (option->Text) {
            option->Text->SetText(present ? question.Options[static_cast<std::size_t>(i)] : std::string());
            FittedText::FitIfAny(*option->Text);
        }
    }
    setCorrectAnswer(question.Correct);
    // With one time for all questions the timer carries on from question to question. totalTimer
    // is not reset here in either case.
    if (!oneTimeForAllQuestions) timer = 0;
    // The frame that draws the new question may already have counted down: without this
    // it would show the last question's seconds (a "0" after a time-out) until the next.
    ShowRemainingTime();

    // A question replaced mid-entrance (the change-question help) starts its own.
    entrance_.Stop();
    entrance_ = StartTask(PlayOptionsAnimation());
}

engine::Task<> QuizManager::ShowNewQuestionAfterWhile(float delay) {
    co_await engine::Wait(delay);
    // Instance is looked up after the wait, so nothing is shown if the quiz has gone by then.
    if (QuizManager* quiz = Instance.Get()) quiz->ShowQuestion();
}

engine::Task<> QuizManager::PlayOptionsAnimation() {
    for (int i = 0; i < OptionsCount; ++i) {
        // Looked up again for each slot, because the screen may disappear during the wait below.
        QuizScriptUI* ui = QuizScript.Get();
        if (!ui) co_return;
        QuestionOptionScript* option = ui->options[static_cast<std::size_t>(i)].Get();
        // Slots the question has no answer for, and answers the fifty-fifty took away
        // while the others were still coming in, stay hidden.
        const bool present = static_cast<std::size_t>(i) < CurrentQuestion().Options.size();
        if (option && present && !option->removedByHelp) {
            option->show();
            option->Play();
            if (auto* audio = AudioSourcesManager::Instance.Get()) audio->PlaySound(OptionAudioClip, 0.5f);
        }
        // Skipped slots wait as well, so slot i always enters about i intervals after the first.
        co_await engine::Wait(OptionEntranceInterval);
    }
}

void QuizManager::setCorrectAnswer(int correct) {
    if (QuizScriptUI* ui = QuizScript.Get()) {
        // A value outside the slots marks no option as correct, which makes each pick a wrong one.
        for (int i = 0; i < OptionsCount; ++i)
            if (auto* option = ui->options[static_cast<std::size_t>(i)].Get()) option->isCorrectAnswer = (i == correct);
    }
    correctAnswer = correct;
}

float QuizManager::CurrentTimeLimit() const {
    float limit;
    if (oneTimeForAllQuestions) {
        limit = static_cast<float>(allQuestionsTime);
    } else if (CurrentQuestion().Level == "H") {
        limit = static_cast<float>(GameSettings::Get().HardQuestionTiming);
    } else if (CurrentQuestion().Level == "M") {
        limit = static_cast<float>(GameSettings::Get().MediumQuestionTiming);
    } else {
        // Any level other than H or M, an empty one included, gets the easy time.
        limit = static_cast<float>(GameSettings::Get().EasyQuestionTiming);
    }
    // The question numbered LateQuestionOrder already gets the extra seconds. With one time for
    // all, the shared limit grows by the same amount from that question on.
    if (QuestionOrder >= LateQuestionOrder) limit += LateQuestionExtraSeconds;
    return limit;
}

void QuizManager::SetRemainingTime(const std::string& text) {
    if (QuizScriptUI* ui = QuizScript.Get(); ui && ui->RemainingTime) ui->RemainingTime->SetText(text);
}

void QuizManager::ShowRemainingTime() {
    // Rounded up, so 14.2 seconds left reads 15 and the 0 appears only once the time is used up.
    const float left = std::ceil(CurrentTimeLimit() - timer);
    SetRemainingTime(std::to_string(left > 0 ? static_cast<int>(left) : 0));
}

bool QuizManager::TickingPlays() const {
    const AudioSourceItem* item = TimeSoundAudioSourceItem.Get();
    // A tick that ran out frees its channel, and another sound may have taken it since.
    return item && item->Source && item->Source->IsPlaying() && item->Source->Clip() == TimeSound;
}

namespace {

bool DialogIsUp() {
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return false;
    return (dialogs->Confirm && dialogs->Confirm->IsShown()) || (dialogs->Info && dialogs->Info->IsShown());
}

}  // namespace

void QuizManager::HoldForDialog(bool held) {
    // Called on each frame; only a change of state goes on to hide or restore anything.
    if (held == heldByDialog_) return;
    heldByDialog_ = held;
    if (!held) {
        for (auto& object : hiddenForDialog_)
            if (auto* o = object.Get()) o->SetActive(true);
        hiddenForDialog_.clear();
        return;
    }
    StopTimeSound();
    QuizScriptUI* ui = QuizScript.Get();
    if (!ui) return;
    auto hide = [this](engine::GameObject& object) {
        // Objects that are already hidden are not recorded. Otherwise closing the dialog would
        // bring back answers the fifty-fifty took away or slots without an answer.
        if (!object.ActiveSelf()) return;
        object.SetActive(false);
        hiddenForDialog_.push_back(object.GetHandle());
    };
    if (ui->questionBody) hide(ui->questionBody->Owner());
    for (auto& option : ui->options)
        if (option) hide(option->Owner());
}

void QuizManager::Update(float dt) {
    // Stands before the early return so that a hold is also released once the question or the
    // match has ended. Online the hold is never taken, and the clock runs on under a dialog.
    HoldForDialog(Mode() != QuizMode::OnlineChallange && timeInProgress && !isEnded && DialogIsUp());
    if (!timeInProgress || isPaused || isEnded || heldByDialog_) return;
    timer += dt;
    totalTimer += dt;
    const float limit = CurrentTimeLimit();
    if (timer >= limit) {
        SetRemainingTime("0");
        TimeIsUp();
        return;
    }
    // The share of the limit in percent, for the slider and the tick: 15 of 20 seconds gives 75.
    const float used = timer * 100 / limit;
    QuizScriptUI* ui = QuizScript.Get();
    if (ui && ui->Slider) ui->Slider->SetValue(used);
    if (TimeSound && used >= TickingFromPercent) {
        // Starts the tick again whenever it has run out, which keeps it sounding until the
        // question closes.
        if (!TickingPlays())
            if (auto* audio = AudioSourcesManager::Instance.Get()) TimeSoundAudioSourceItem = audio->PlaySound(TimeSound, 1);
    } else if (TickingPlays()) {
        // Reached when the share falls back below the threshold, as after a new question resets
        // the timer.
        StopTimeSound();
    }
    ShowRemainingTime();
}

void QuizManager::TimeIsUp() {
    // Both flags drop before the event. If they dropped after it, a listener that showed the next
    // question at once would have its clock and options switched off.
    timeInProgress = false;
    canChooseOption = false;
    StopTimeSound();
    OnTimeIsUp.Invoke();
}

void QuizManager::onAnswerChooseManager(QuestionOptionScript& option) {
    // One time for all questions keeps running between an answer and the next question.
    if (!oneTimeForAllQuestions) timeInProgress = false;
    canChooseOption = false;
    StopTimeSound();
    OnAnswerChoose.Invoke(option);
}

void QuizManager::colorizeRightOption() {
    QuizScriptUI* ui = QuizScript.Get();
    // The correct index comes from the question data, so it is checked before it is used on the
    // options.
    if (!ui || correctAnswer < 0 || correctAnswer >= OptionsCount) return;
    if (auto* option = ui->options[static_cast<std::size_t>(correctAnswer)].Get()) option->setColor(successOptionsColor);
}

void QuizManager::EndGame() {
    // A match that ends while waiting for its question waits no more.
    waitForQuestions_.Disconnect();
    if (loadingShown_) {
        loadingShown_ = false;
        QuizShellLink::OnLoadingIndicator.Invoke(false);
    }
    // Takes back the leave confirmation that Initialize switched on.
    QuizShellLink::OnConfirmOnButtonsClick.Invoke(false, {});
    isEnded = true;
    // Passes the number of the last question drawn; isEnded is already true for listeners.
    OnGameEnd.Invoke(QuestionOrder);
}

void QuizManager::StartQuizBackgroundMusic() {
    if (!QuizMusic) return;
    QuizShellLink::OnPauseBackgroundMusic.Invoke();
    // Set even when no audio manager is there to play: the background music has been told to
    // pause, and OnDestroy relies on this flag to restart it.
    quizMusicStarted_ = true;
    if (auto* audio = AudioSourcesManager::Instance.Get()) QuizMusicAudioSourceItem = audio->PlayMusic(QuizMusic, 0.5f, true);
}

void QuizManager::StopQuizMusic() {
    // Forgotten once stopped: the free channel may soon carry someone else's music.
    if (AudioSourceItem* music = QuizMusicAudioSourceItem.Get()) music->Stop();
    QuizMusicAudioSourceItem.Reset();
}

void QuizManager::StopTimeSound() {
    // Only while the channel still carries the tick: otherwise it now plays someone else's sound.
    if (AudioSourceItem* ticking = TimeSoundAudioSourceItem.Get(); ticking && ticking->Source &&
                                                                    ticking->Source->Clip() == TimeSound)
        ticking->Stop();
    TimeSoundAudioSourceItem.Reset();
}

void QuizManager::OnDestroy() {
    waitForQuestions_.Disconnect();
    // Leaving while the question was awaited: the veil must not stay over the next scene.
    if (loadingShown_) QuizShellLink::OnLoadingIndicator.Invoke(false);
    // Sent again here because a scene can be left without EndGame having run.
    QuizShellLink::OnConfirmOnButtonsClick.Invoke(false, {});
    if (quizMusicStarted_) {
        QuizShellLink::OnRestartBackgroundMusic.Invoke();
        StopQuizMusic();
    }
    StopTimeSound();
}

std::optional<platform::Json> QuizManager::Field(std::string_view name) const {
    if (name == "QuestionOrder") return platform::Json(QuestionOrder);
    if (name == "timer") return platform::Json(timer);
    if (name == "totalTimer") return platform::Json(totalTimer);
    if (name == "isPaused") return platform::Json(isPaused);
    if (name == "heldByDialog") return platform::Json(heldByDialog_);
    if (name == "isEnded") return platform::Json(isEnded);
    if (name == "canChooseOption") return platform::Json(canChooseOption);
    if (name == "timeInProgress") return platform::Json(timeInProgress);
    if (name == "correctAnswer") return platform::Json(correctAnswer);
    if (name == "loadingNewQuestions") return platform::Json(loadingNewQuestions);
    // Gives the number of questions still waiting in the queue, without the one on screen.
    if (name == "queued") return platform::Json(QuestionsQueue().size());
    return std::nullopt;
}
