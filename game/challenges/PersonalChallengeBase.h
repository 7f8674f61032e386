#pragma once
// Shared controller of the single-player quiz scenes (the personal and the castle
// challenge): switches between the intro, quiz and finish panels, keeps the question
// queue filled, answers a failed fetch with a retry dialog, and ends a match after a
// delay with an interstitial ad offered first.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/audio/AudioClip.h"
#include "modules/baas/QuestionRecords.h"

class QuestionOptionScript;
class QuizManager;

class PersonalChallengeBase : public engine::Component {
public:
    // A fetch is asked for when the queue holds this many questions or fewer.
    static constexpr std::size_t QueueRefillThreshold = 3;
    // A failed fetch that a match is waiting for is tried again after 1, 2 and 4
    // seconds, with the veil saying so, before the player is asked.
    static constexpr int QuestionRetries = 3;
    static constexpr float FirstQuestionRetrySeconds = 1;
    // How long the header's gold counter waits, from the end of a match, for the finish
    // panel's coins to fly in.
    static constexpr float GoldHoldSeconds = 3;

    engine::Handle<engine::GameObject> IntroObject;
    engine::Handle<engine::GameObject> QuizObject;
    engine::Handle<engine::GameObject> FinishObject;
    // Invites sharing on the finish panel; optional.
    engine::Handle<engine::GameObject> ShareOnFacebookIcon;

    void backHome();
    void ShareOnFacebookOnClick();
    void ShowIntro();
    void HideIntro();
    virtual void ShowFinish();
    void ResetQueue();
    void CheckQueue();
    void loadNewQuestions();
    void OnGetQuestions(const Tovaro::BaaS::GetQuestionsResult& result);
    void EndGame();
    engine::Task<> EndGame(float delay);
    virtual void EndGameNow();
    void StartQuizNow();

    virtual void OnAnswerChoose(QuestionOptionScript& option) = 0;
    virtual void OnTimeIsUp() = 0;

    // The quiz panel shows a match that has not ended.
    bool IsMatchRunning() const;
    // A failed fetch is waiting for its next try.
    bool IsRetryingQuestions() const { return retry_.Running(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static QuizManager* Quiz();
    // Starts the delayed end on this object; a second end replaces a pending one.
    void StartEndGame(float delay);
    static void PlaySound(const engine::AudioClipRef& clip, float volume);
    // The quiz's next question after a pause, run on this object; an end of the match
    // stops it, so a pause that outlives the match shows nothing.
    void ShowNextQuestionAfter(float delay);

    // The match was left before its first question came (the fetch failed and the player
    // went back): the intro comes back, and a mode undoes what the start cost.
    virtual void OnMatchLeftUnstarted() {}

private:
    engine::Task<> RetryQuestionsAfter(float delay);
    void LeaveUnstartedMatch();
    engine::TaskHandle retry_;
    int retries_ = 0;
    engine::ScopedConnection answer_;
    engine::ScopedConnection timeUp_;
    engine::TaskHandle ending_;
    engine::TaskHandle nextQuestion_;
};
