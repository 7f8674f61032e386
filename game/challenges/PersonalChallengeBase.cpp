/*
 * Drives a single-player match from intro to finish for the controllers derived from it. Showing
 * the intro or the finish empties the question queue and asks for new questions, so a fetch is
 * usually under way before the next match starts. StartQuizNow opens the match, the derived class
 * reacts to answers and time-outs, and EndGameNow closes it. Pauses, retries and delayed ends are
 * tasks kept in handles, so that a newer step can stop an older one.
 */
#include "game/challenges/PersonalChallengeBase.h"

#include "game/market/AdsManager.h"
#include "game/quiz/QuestionOptionScript.h"
#include "game/quiz/QuizManager.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/DialogsUI.h"
#include "modules/baas/Error.h"
#include "platform/Log.h"

namespace {

void SetActive(const engine::Handle<engine::GameObject>& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

}  // namespace

QuizManager* PersonalChallengeBase::Quiz() { return QuizManager::Instance.Get(); }

void PersonalChallengeBase::PlaySound(const engine::AudioClipRef& clip, float volume) {
    if (auto* audio = AudioSourcesManager::Instance.Get(); audio && clip) audio->PlaySound(clip, volume);
}

void PersonalChallengeBase::Awake() {
    QuizManager::Mode() = QuizMode::PersonalChallange;
    if (auto* objects = PermanentObjects::Instance.Get())
        if (auto* footer = objects->Footer.Get()) footer->ShowHomeButton();
}

void PersonalChallengeBase::Start() {
    ShowIntro();
    if (QuizManager* quiz = Quiz()) {
        answer_ = quiz->OnAnswerChoose.Add([this](QuestionOptionScript& option) { OnAnswerChoose(option); });
        timeUp_ = quiz->OnTimeIsUp.Add([this] { OnTimeIsUp(); });
    } else {
        platform::Log::Warning("PersonalChallengeBase: the scene has no quiz manager");
    }
}

// The connected callbacks hold a bare this, so they must be cut before the object goes.
void PersonalChallengeBase::OnDestroy() {
    retry_.Stop();
    answer_.Disconnect();
    timeUp_.Disconnect();
}

void PersonalChallengeBase::backHome() {
    if (auto* objects = PermanentObjects::Instance.Get()) {
        objects->GoToMainScene();
        return;
    }
    SceneLoader::GoToMainScene();
}

void PersonalChallengeBase::ShareOnFacebookOnClick() {
    // The icon is hidden only for a player already connected to Facebook; the share call below
    // runs either way.
    if (ShareOnFacebookIcon && GameManagerScript::IsConnectedToFacebook()) ShareOnFacebookIcon->SetActive(false);
    if (auto* game = GameManagerScript::Instance.Get()) game->ShareScreenShotOnFacebook();
}

void PersonalChallengeBase::ShowIntro() {
    ResetQueue();
    SetActive(IntroObject, true);
    SetActive(QuizObject, false);
    SetActive(FinishObject, false);
    PermanentObjects::HideLoading();
}

void PersonalChallengeBase::HideIntro() {
    SetActive(IntroObject, false);
    SetActive(QuizObject, true);
    SetActive(FinishObject, false);
}

void PersonalChallengeBase::ShowFinish() {
    ResetQueue();
    SetActive(IntroObject, false);
    SetActive(QuizObject, false);
    SetActive(FinishObject, true);
    PermanentObjects::HideLoading();
}

// An emptied queue is below the refill threshold, so CheckQueue asks for questions at once unless
// a fetch is already running.
void PersonalChallengeBase::ResetQueue() {
    if (QuizManager* quiz = Quiz()) quiz->QuestionOrder = 0;
    QuizManager::QuestionsQueue().clear();
    CheckQueue();
}

void PersonalChallengeBase::CheckQueue() {
    QuizManager* quiz = Quiz();
    if (!quiz) return;
    // With the threshold at 3, a queue of 3 triggers a fetch and one of 4 doesn't. The loading
    // flag keeps calls from several places from starting a second fetch beside the first.
    if (QuizManager::QuestionsQueue().size() <= QueueRefillThreshold && !quiz->loadingNewQuestions) loadNewQuestions();
}

void PersonalChallengeBase::loadNewQuestions() {
    QuizManager* quiz = Quiz();
    if (!quiz) return;
    // The reply can come after this controller is gone; the handle then gives null and the reply
    // is dropped here.
    engine::Handle<PersonalChallengeBase> self(this);
    quiz->loadNewQuestions([self](const Tovaro::BaaS::GetQuestionsResult& result) {
        if (PersonalChallengeBase* controller = self.Get()) controller->OnGetQuestions(result);
    });
}

// Handles only the outcome of a fetch: success clears the retry count, and failure leads to a
// silent retry or to the dialog.
void PersonalChallengeBase::OnGetQuestions(const Tovaro::BaaS::GetQuestionsResult& result) {
    if (!result.isError) {
        retries_ = 0;
        return;
    }
    QuizManager* quiz = Quiz();
    // A match waits for this fetch: try again by itself a few times, saying so.
    if (quiz && quiz->IsWaitingForQuestions() && IsMatchRunning() && retries_ < QuestionRetries) {
        // The shift doubles the wait: retries_ of 0, 1 and 2 give 1, 2 and 4 seconds. A fourth
        // failure in a row goes on to the dialog.
        const float delay = FirstQuestionRetrySeconds * static_cast<float>(1 << retries_);
        ++retries_;
        PermanentObjects::ShowLoading();
        PermanentObjects::ShowRetrying(true);
        retry_.Stop();
        retry_ = StartTask(RetryQuestionsAfter(delay));
        return;
    }
    // Cleared so that a try the player asks for in the dialog gets its own full set of automatic
    // retries.
    retries_ = 0;
    PermanentObjects::ShowRetrying(false);
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) {
        platform::Log::Warning("PersonalChallengeBase: no dialogs to offer another try at the questions");
        return;
    }
    auto& dialog = dialogs->GetConfirmDialog();
    if (result.Error == Tovaro::BaaS::Error::InternetConnection) {
        dialog.SetTitle("فشل في الاتصال").SetText("الرجاء التحقق من اتصالك بالانترنت ثم المحاولة مرةً أخرى");
    } else {
        dialog.SetTitle("خلل").SetText(
            "حدث خلل أثناء جلب البيانات من السيرفر, يمكنك المحاولة مرةً أخرى بعد قليل");
    }
    // The dialog can outlive the scene, so both buttons look the controller up again when clicked.
    engine::Handle<PersonalChallengeBase> self(this);
    dialog.SetGreenButtonText("أعد المحاولة")
        .GreenButtonOnClick([self] {
            if (auto* controller = self.Get()) controller->loadNewQuestions();
        })
        .SetRedButtonText("العودة")
        .RedButtonOnClick([self] {
            // Outside a match (the intro's or the finish's prefetch) there is nothing to
            // end: the dialog only closes, or an offline player would get the finish
            // panel of a match never played, then the same dialog again, without end.
            auto* controller = self.Get();
            if (!controller || !controller->IsMatchRunning()) return;
            const QuizManager* quiz = Quiz();
            // A QuestionOrder of 0 means no question has been shown yet, so the match is undone
            // instead of ending on the finish panel.
            if (quiz && quiz->QuestionOrder == 0) controller->LeaveUnstartedMatch();
            else controller->EndGame();
        })
        .Show();
}

engine::Task<> PersonalChallengeBase::RetryQuestionsAfter(float delay) {
    co_await engine::Wait(delay);
    // Goes through CheckQueue, so nothing is fetched if the queue was filled or another fetch
    // began during the wait.
    CheckQueue();
}

// The pending retry is stopped first, and the hook runs last, when the intro is already back.
void PersonalChallengeBase::LeaveUnstartedMatch() {
    retry_.Stop();
    if (QuizManager* quiz = Quiz()) quiz->EndGame();
    ShowIntro();
    OnMatchLeftUnstarted();
}

bool PersonalChallengeBase::IsMatchRunning() const {
    const QuizManager* quiz = Quiz();
    // An active quiz panel alone isn't enough: after the quiz is marked as ended the panel can
    // stay up until the finish opens.
    return quiz && !quiz->isEnded && QuizObject && QuizObject->ActiveSelf();
}

void PersonalChallengeBase::EndGame() { StartEndGame(0); }

void PersonalChallengeBase::StartEndGame(float delay) {
    ending_.Stop();
    ending_ = StartTask(EndGame(delay));
}

engine::Task<> PersonalChallengeBase::EndGame(float delay) {
    // The ad is offered before the wait, so the delay also runs when no ad appears.
    AdsManager::ShowAdmobInterstitialIfPossible();
    co_await engine::Wait(delay);
    EndGameNow();
}

// A planned question is stopped before the panels change, or it could appear after the match is
// over.
void PersonalChallengeBase::EndGameNow() {
    nextQuestion_.Stop();
    ShowFinish();
    if (QuizManager* quiz = Quiz()) quiz->EndGame();
}

void PersonalChallengeBase::ShowNextQuestionAfter(float delay) {
    QuizManager* quiz = Quiz();
    if (!quiz) return;
    nextQuestion_.Stop();
    nextQuestion_ = StartTask(quiz->ShowNewQuestionAfterWhile(delay));
}

// Opens the match in a fixed order: the quiz panel first, then the quiz state, then the first
// question.
void PersonalChallengeBase::StartQuizNow() {
    // A delayed end left from the previous match would otherwise close the new one.
    ending_.Stop();
    AdsManager::RequestAdMobInterstitialIfNeeded();
    HideIntro();
    QuizManager* quiz = Quiz();
    if (!quiz) return;
    retries_ = 0;
    // A fetch still under way stays counted; with none under way and nothing queued
    // (the intro's fetch failed) one starts now, or the match would wait for nothing.
    const bool fetching = quiz->loadingNewQuestions;
    quiz->Initialize();
    quiz->loadingNewQuestions = fetching;
    quiz->isPaused = false;
    quiz->ShowQuestion();
    // Checked after ShowQuestion, so the refill is judged by what the queue holds once the first
    // question has been asked for.
    CheckQueue();
    quiz->StartQuizBackgroundMusic();
}
