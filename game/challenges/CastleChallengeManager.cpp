/*
 * Runs a castle match on top of the shared challenge controller. The castle comes from the
 * session, StartQuiz resets the counters and sets the countdown, and each answer or time-out then
 * either leads to the next question or to End. End decides the win and reports it to the map's
 * progress, and the finish panel later reads the counters and DidWin left here.
 */
#include "game/challenges/CastleChallengeManager.h"

#include "game/map/MapProgress.h"
#include "game/quiz/QuestionOptionScript.h"
#include "game/quiz/QuizManager.h"
#include "game/quiz/QuizScriptUI.h"
#include "game/shell/GameSession.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "platform/Log.h"

namespace {

// Shifts the two corners separately: with {20, 0} and {-20, 0} both sides move in by 20, which
// makes the body 40 narrower and leaves its height alone.
void Nudge(const engine::Handle<engine::ui::RectTransform>& handle, engine::ui::Vec2 min, engine::ui::Vec2 max) {
    auto* rect = handle.Get();
    if (!rect) return;
    rect->SetOffsetMin(rect->OffsetMin() + min);
    rect->SetOffsetMax(rect->OffsetMax() + max);
}

}  // namespace

// The pointer leads into the session's own castle info, so it is asked for again at each use
// instead of being kept.
const CastleInfo* CastleChallengeManager::Castle() const {
    GameSession* session = GameSession::Current();
    return session && session->ChallenegeCastleInfo ? &*session->ChallenegeCastleInfo : nullptr;
}

void CastleChallengeManager::Awake() {
    PersonalChallengeBase::Awake();
    if (MapProgress* progress = MapProgress::Current())
        progress->CastleChallenge = engine::Handle<CastleChallengeManager>(this);
}

void CastleChallengeManager::Start() {
    PersonalChallengeBase::Start();
    if (QuizManager* quiz = Quiz()) quiz->OnNewQuestionShow.Add([this](int order) { OnNewQuestionShow(order); }, *this);
    if (auto* background = QuizBackgroundImage.Get()) {
        background->SetPicture(QuizBackgroundSprite);
        background->SetPreserveAspect(false);
    }
    // A narrower body, to leave the castle's land visible at the sides. The counters and
    // the time bar stay where the quiz screen puts them: it already starts right under
    // the header, and raised they went under it.
    Nudge(QuizBody, {20, 0}, {-20, 0});
    if (const CastleInfo* castle = Castle()) QuizManager::CastleChallengeType() = castle->ChallengeType;
    else platform::Log::Warning("CastleChallengeManager: no castle was given to challenge");
}

void CastleChallengeManager::OnDestroy() {
    PersonalChallengeBase::OnDestroy();
    // The progress may already point to another controller; only this object's own entry is
    // cleared.
    if (MapProgress* progress = MapProgress::Current(); progress && progress->CastleChallenge.Get() == this)
        progress->CastleChallenge.Reset();
}

void CastleChallengeManager::StartQuiz() {
    DidWin = false;
    ended_ = false;
    WrongAnswers = 0;
    CorrectAnswers = 0;
    if (auto* screen = QuizScriptUI::Instance.Get()) {
        if (auto* best = screen->BestRecord.Get()) best->SetText("0");
        if (auto* score = screen->CurrentScore.Get()) score->SetText("0");
    }
    // The countdown settings must be in place before StartQuizNow, which shows the first question
    // at once. A Normal castle leaves allQuestionsTime untouched, since it doesn't use a shared
    // countdown.
    const CastleInfo* castle = Castle();
    if (QuizManager* quiz = Quiz(); quiz && castle) {
        const bool oneCountdown = castle->ChallengeType != CastleChallengeType::Normal;
        quiz->oneTimeForAllQuestions = oneCountdown;
        if (oneCountdown) quiz->allQuestionsTime = castle->Time;
    }
    StartQuizNow();
}

// The best record's label serves as the position in a castle match, such as "3 / 10" for the third
// question of ten.
void CastleChallengeManager::OnNewQuestionShow(int) {
    QuizManager* quiz = Quiz();
    const CastleInfo* castle = Castle();
    auto* screen = QuizScriptUI::Instance.Get();
    auto* best = screen ? screen->BestRecord.Get() : nullptr;
    if (quiz && castle && best)
        best->SetText(std::to_string(quiz->QuestionOrder) + " / " + std::to_string(castle->TotalQuestions));
}

// Counts the answer and then either ends the match or plans the next question. The queue is
// checked first, so a refill can be under way during the pause before that question.
void CastleChallengeManager::OnAnswerChoose(QuestionOptionScript& option) {
    CheckQueue();
    QuizManager* quiz = Quiz();
    const CastleInfo* castle = Castle();
    bool stop = false;
    if (option.isCorrectAnswer) {
        ++CorrectAnswers;
        if (auto* screen = QuizScriptUI::Instance.Get())
            if (auto* score = screen->CurrentScore.Get()) score->SetText(std::to_string(CorrectAnswers));
        if (quiz) PlaySound(quiz->CorrectAnswer, AnswerSoundVolume);
    } else {
        ++WrongAnswers;
        if (quiz) PlaySound(quiz->WrongAnswer, AnswerSoundVolume);
        // In an AllCorrect castle the first wrong answer ends the match, however many questions
        // are left.
        stop = castle && castle->ChallengeType == CastleChallengeType::AllCorrect;
    }
    // QuestionOrder is the number of the question just answered: with TotalQuestions at 10, the
    // answer to question 10 ends the match and the one to question 9 goes on.
    if (stop || (quiz && castle && quiz->QuestionOrder >= castle->TotalQuestions)) {
        End();
        return;
    }
    ShowNextQuestionAfter(NextQuestionDelay);
}

void CastleChallengeManager::OnTimeIsUp() {
    QuizManager* quiz = Quiz();
    const CastleInfo* castle = Castle();
    const bool oneCountdown = castle && castle->ChallengeType != CastleChallengeType::Normal;
    // A shared countdown ends the match at whichever question it runs out. In a Normal castle only
    // the last question's time-out does.
    if (oneCountdown || !quiz || (castle && quiz->QuestionOrder >= castle->TotalQuestions)) {
        End();
        return;
    }
    // A question's own countdown ran out: a wrong answer, and the next one at once.
    ++WrongAnswers;
    CheckQueue();
    quiz->ShowQuestion();
}

void CastleChallengeManager::End() {
    // A late time-out after the last answer must not end (and beat the castle) twice.
    if (ended_) return;
    // Stays set until StartQuiz clears it, so one match can be settled only once.
    ended_ = true;
    if (QuizManager* quiz = Quiz()) {
        quiz->StopQuizMusic();
        quiz->timeInProgress = false;
    }
    // The panel opens only after FinishDelay, which leaves time for DidWin to be set below before
    // the panel reads it.
    StartEndGame(FinishDelay);
    const CastleInfo* castle = Castle();
    // Reaching the pass mark is enough: with a Threshold of 7, 7 right answers win and 6 lose.
    if (castle && CorrectAnswers >= castle->Threshold) {
        DidWin = true;
        // The castle's gold is seen arriving on the finish panel, after the finish delay.
        PermanentObjects::HoldGold(FinishDelay + GoldHoldSeconds);
        if (MapProgress* progress = MapProgress::Current()) progress->CastleIsBeated();
    }
}

void CastleChallengeManager::BackToMap() { SceneLoader::GoToMap(); }

// Only the panel changes here; the old counters and DidWin stay until the countdown calls
// StartQuiz.
void CastleChallengeManager::Retry() { ShowIntro(); }

std::string CastleChallengeManager::TimeText(float seconds) {
    // Fractions are cut off, and zero or a negative time counts as 0. So 75.9 becomes 75, written
    // as 1 minute and 15 seconds, while 45 is written with seconds only.
    const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
    const int m = whole / 60, s = whole % 60;
    std::string text;
    if (m > 0) text = std::to_string(m) + " د و";
    return text + std::to_string(s) + " ثا";
}
