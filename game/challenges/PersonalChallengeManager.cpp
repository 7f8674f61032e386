/*
 * Runs a solo quiz match from the play button to the finish panel and settles what it costs and
 * earns. StartQuiz begins a free match or offers a paid one, and the balance change made by the
 * payment starts the paid match. unstarted_ then remembers which kind is pending, until the first
 * question is shown or the match is given up and its gold goes back. The score's events fill
 * CurrentScoreAmount and LastNewRecord, which are cleared before each match. OnDestroy settles a
 * pending match before it cuts the connections.
 */
#include "game/challenges/PersonalChallengeManager.h"

#include <string>

#include "game/challenges/PersonalChallengeIntroUI.h"
#include "game/challenges/PersonalChallengeLimiter.h"
#include "game/quiz/QuestionOptionScript.h"
#include "game/quiz/QuizManager.h"
#include "game/quiz/QuizScriptUI.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/DialogsUI.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/Score.h"
#include "modules/store/InventoryItem.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

using platform::Log;

Tovaro::Store::InventoryItem* PersonalChallengeManager::Golds() {
    return PermanentObjects::Golds();
}

void PersonalChallengeManager::Awake() {
    PersonalChallengeBase::Awake();
    Instance.Set(*this);
    QuizManager::CastleChallengeType() = CastleChallengeType::Normal;
    back_ = BackButtonPress::OnBackPress.Add(
        [] {
            if (auto* objects = PermanentObjects::Instance.Get()) objects->GoToMainScene();
        },
        *this);
    // The score may be null: a match can still be played without it, which is why Reset, Increase
    // and Save are each guarded by a test of this pointer.
    personalChallengeScore = Tovaro::LevelUp::LevelUpManager::GetScore("personal_challenge");
    if (!personalChallengeScore) Log::Warning("PersonalChallengeManager: the score \"personal_challenge\" is not defined");
    WriteRemainingFree();
}

void PersonalChallengeManager::Start() {
    PersonalChallengeBase::Start();
    // The intro panel and the quiz screen follow this score; they go with this scene.
    if (auto* intro = IntroObject.Get())
        if (auto* panel = intro->GetComponent<PersonalChallengeIntroUI>()) panel->FollowScore(personalChallengeScore);
    if (QuizManager* quiz = Quiz())
        if (auto* screen = quiz->QuizScript.Get()) screen->FollowScore(personalChallengeScore);
    if (QuizManager* quiz = Quiz())
        firstQuestion_ = quiz->OnNewQuestionShow.Add([this](int order) {
            if (order == 1) OnFirstQuestionShown();
        });
    // This return stands after the first-question handler on purpose: even without a score, the
    // first question must still use up the free match or end the right to a refund.
    if (!personalChallengeScore) return;
    newRecord_ = personalChallengeScore->OnScoreNewRecord.Add(
        [this](Tovaro::LevelUp::Score& score, float value) { OnNewRecord(score, value); });
    tempUpdate_ = personalChallengeScore->OnScoreTempUpdate.Add(
        [this](Tovaro::LevelUp::Score& score, float value) { OnScoreTempUpdate(score, value); });
}

void PersonalChallengeManager::OnDestroy() {
    // Done first, so that a paid match whose first question was not shown gets its gold back when
    // the scene is left by any route that destroys this object.
    RefundUnstartedMatch();
    firstQuestion_.Disconnect();
    PersonalChallengeBase::OnDestroy();
    newRecord_.Disconnect();
    tempUpdate_.Disconnect();
    back_.Disconnect();
    payment_.Disconnect();
    Instance.Clear(*this);
}

void PersonalChallengeManager::WriteRemainingFree() {
    if (auto* text = PersonalChallengeRemainingFreeText.Get())
        text->SetText(std::to_string(PersonalChallengeLimiter::GetRemainingFreeMatches()));
}

void PersonalChallengeManager::StartQuiz() {
    if (PersonalChallengeLimiter::CanPlayPersonalChallenge()) {
        StartQuiz(true);
        return;
    }
    const int price = GameSettings::Get().PersonalChallengePaiedPrice;
    auto* gold = Golds();
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) {
        Log::Warning("PersonalChallengeManager: no dialogs to offer a paid match");
        return;
    }
    auto& dialog = dialogs->GetConfirmDialog();
    // A balance equal to the price is enough: at a price of 50, a player with 50 gold is asked to
    // pay, while one with 49 is sent towards the store. A missing gold item counts as too little.
    if (!gold || gold->GetBalance() < price) {
        dialog
            .SetText("لقد تجاوزت العدد المجاني اليومي المسموح من لعب التحدي الشخصي, وليس لديك رصيد كافي للعب "
                     "المدفوع")
            .SetGreenButtonText("المتجر")
            .GreenButtonOnClick([] { SceneLoader::GoToMarket(); })
            .Show();
        return;
    }
    // The dialog belongs to DialogsUI, not to this controller, so the button goes through a handle
    // and does nothing once the controller is gone.
    engine::Handle<PersonalChallengeManager> self(this);
    dialog
        .SetText("لقد تجاوزت العدد المجاني اليومي المسموح من لعب التحدي الشخصي, هل ترغب بدفع " + std::to_string(price) +
                 " دينار للعب؟")
        .SetGreenButtonText("أجل")
        .GreenButtonOnClick([self] {
            if (auto* controller = self.Get()) controller->PayToPlayPersonalChallenge();
        })
        .SetRedButtonText("إلغاء")
        .Show();
}

// Takes the gold and lets the balance event start the match. The handler is added before Decrease,
// so the change calls HasPaidGoldsToPlayPersonalChallenge, which disconnects it. A handler still
// connected after Decrease therefore means that no change was reported.
void PersonalChallengeManager::PayToPlayPersonalChallenge() {
    auto* gold = Golds();
    if (!gold) {
        Log::Warning("PersonalChallengeManager: there is no \"gold\" item to pay with");
        return;
    }
    payment_ = gold->OnBalanceChanged.Add(
        [this](Tovaro::Store::InventoryItem& item, int32_t amount) { HasPaidGoldsToPlayPersonalChallenge(item, amount); },
        *this);
    gold->Decrease(GameSettings::Get().PersonalChallengePaiedPrice);
    // A refused payment (the balance fell meanwhile) changes nothing: no match, and no
    // handler left behind to start one at the next unrelated change of the balance.
    if (payment_.Connected()) {
        payment_.Disconnect();
        Log::Warning("PersonalChallengeManager: the payment for a match was refused");
    }
}

void PersonalChallengeManager::HasPaidGoldsToPlayPersonalChallenge(Tovaro::Store::InventoryItem&, int32_t) {
    // Must come before anything else changes the balance: the event does not say why the gold
    // changed, so a later refund or record reward would otherwise start another match.
    payment_.Disconnect();
    // Remembered so that a refund returns this amount instead of reading the setting again.
    paidPrice_ = GameSettings::Get().PersonalChallengePaiedPrice;
    StartQuiz(false);
}

// Both kinds of match pass through here. The results of the last match are cleared before the new
// one starts, so the finish panel cannot mix the two.
void PersonalChallengeManager::StartQuiz(bool ForFree) {
    if (personalChallengeScore) personalChallengeScore->Reset();
    // The reset is silent, so the last match's points would otherwise still be shown on
    // the finish panel of a match that makes none.
    CurrentScoreAmount = 0;
    LastEnding = Ending::None;
    LastNewRecord = 0;
    // Set before the start: a question already queued is shown within it.
    unstarted_ = ForFree ? Unstarted::Free : Unstarted::Paid;
    StartQuizNow();
}

// From here on the match is used up: a free one is reported to the limiter, and a paid one can no
// longer be refunded because unstarted_ becomes None.
void PersonalChallengeManager::OnFirstQuestionShown() {
    if (unstarted_ == Unstarted::Free) PersonalChallengeLimiter::StartedFreeMatch();
    unstarted_ = Unstarted::None;
}

void PersonalChallengeManager::OnMatchLeftUnstarted() {
    RefundUnstartedMatch();
    WriteRemainingFree();
}

// Can run twice for one match, from OnMatchLeftUnstarted and then from OnDestroy. With 50 gold
// paid, the first call gives 50 back and sets None, so the second gives nothing. A pending free
// match is only forgotten, since the limiter has not been told of it.
void PersonalChallengeManager::RefundUnstartedMatch() {
    if (unstarted_ == Unstarted::Paid && paidPrice_ > 0) {
        Log::Info("PersonalChallengeManager: the paid match never started; {} gold back", paidPrice_);
        if (auto* gold = Golds()) gold->Increase(paidPrice_);
    }
    unstarted_ = Unstarted::None;
}

void PersonalChallengeManager::OnAnswerChoose(QuestionOptionScript& option) {
    CheckQueue();
    QuizManager* quiz = Quiz();
    if (option.isCorrectAnswer) {
        if (quiz) PlaySound(quiz->CorrectAnswer, AnswerSoundVolume);
        // A right answer keeps the match going, with the next question 2.5 seconds later; a wrong
        // one ends it after 4 seconds, and running out of time after 2.
        ShowNextQuestionAfter(NextQuestionDelay);
        if (personalChallengeScore) personalChallengeScore->Increase();
        return;
    }
    if (quiz) {
        quiz->StopQuizMusic();
        PlaySound(quiz->WrongAnswer, AnswerSoundVolume);
    }
    LastEnding = Ending::WrongAnswer;
    StartEndGame(WrongAnswerEndDelay);
}

void PersonalChallengeManager::OnTimeIsUp() {
    Log::Info("OnTimeIsUp");
    // Recorded before the delayed end is scheduled, so the reason is already there when the finish
    // panel asks for it.
    LastEnding = Ending::TimeUp;
    if (QuizManager* quiz = Quiz()) {
        quiz->StopQuizMusic();
        PlaySound(quiz->WrongAnswer, AnswerSoundVolume);
    }
    StartEndGame(TimeUpEndDelay);
}

// The hold is set before the score is saved, so gold added by OnNewRecord during the save is
// already covered. The base class ends the game last, when LastNewRecord has its value.
void PersonalChallengeManager::EndGameNow() {
    // A new record's gold is seen arriving on the finish panel.
    PermanentObjects::HoldGold(GoldHoldSeconds);
    if (personalChallengeScore) personalChallengeScore->Save();
    PersonalChallengeBase::EndGameNow();
}

void PersonalChallengeManager::ShowFinish() {
    WriteRemainingFree();
    PersonalChallengeBase::ShowFinish();
}

void PersonalChallengeManager::OnNewRecord(Tovaro::LevelUp::Score&, float ScoreValue) {
    LastNewRecord = ScoreValue;
    // The reward is the record itself with any fraction dropped: a record of 12 pays 12 gold.
    if (auto* gold = Golds()) gold->Increase(static_cast<int32_t>(ScoreValue));
    if (QuizManager* quiz = Quiz())
        if (auto* audio = AudioSourcesManager::Instance.Get(); audio && quiz->WinChallenge)
            audio->PlayMusic(quiz->WinChallenge, 1.0f, false);
    GameManagerScript::UpdatePlayerData();
}

void PersonalChallengeManager::OnScoreTempUpdate(Tovaro::LevelUp::Score&, float ScoreValue) {
    CurrentScoreAmount = ScoreValue;
}
