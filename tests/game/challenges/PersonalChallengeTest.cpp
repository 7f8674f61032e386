// The personal challenge: the rolling daily allowance of free matches, paid matches and
// the store when gold is short, records paid in gold, the delayed end after a mistake or
// a time-out, the fetch-error dialog and the way home. Matches run on the manual clock
// with questions from the reference backend.
#include <algorithm>
#include <functional>

#include "game/challenges/PersonalFixture.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/DisplayText.h"
#include "platform/HttpClient.h"
#include "server/store/SqliteQuestionReportStore.h"
#include "support/CountedRoute.h"

namespace {

// ---------------------------------------------------------------- the allowance alone

class Limiter : public EconomyTest {
protected:
    static constexpr int64_t t0 = 1772355600;
    void SetUp() override {
        EconomyTest::SetUp();
        platform::Clock::Freeze(t0 * 1000);
    }
    void TearDown() override {
        platform::Clock::Reset();
        EconomyTest::TearDown();
    }
    static void At(int64_t seconds) {
        platform::Clock::Freeze((t0 + seconds) * 1000);
    }
    static std::vector<int32_t> Starts() { return PersonalChallengeLimiter::StorageItem().Get(); }
};

TEST_F(Limiter, FiveFreeStartsADayAndEachIsFreeAgainExactlyADayLater) {
    for (int i = 0; i < 5; ++i) {
        At(i * 60);
        EXPECT_EQ(PersonalChallengeLimiter::GetRemainingFreeMatches(), 5 - i);
        PersonalChallengeLimiter::StartedFreeMatch();
    }
    EXPECT_FALSE(PersonalChallengeLimiter::CanPlayPersonalChallenge());
    At(86399);
    EXPECT_EQ(PersonalChallengeLimiter::GetRemainingFreeMatches(), 0);
    At(86400);
    EXPECT_EQ(PersonalChallengeLimiter::GetRemainingFreeMatches(), 1) << "the oldest start is a day old";
    At(86400 + 4 * 60);
    EXPECT_EQ(PersonalChallengeLimiter::GetRemainingFreeMatches(), 5);

    // A sixth start drops the oldest entry, and the list survives a restart.
    At(86400);
    PersonalChallengeLimiter::StartedFreeMatch();
    EXPECT_EQ(Starts(), (std::vector<int32_t>{t0 + 60, t0 + 120, t0 + 180, t0 + 240, t0 + 86400}));
    Restart();
    EXPECT_EQ(Starts().size(), 5u);
    EXPECT_EQ(PersonalChallengeLimiter::GetRemainingFreeMatches(), 0);
}

TEST_F(Limiter, ALimitLoweredByTheBackendGivesNoneAndTheListShrinksToIt) {
    for (int i = 0; i < 5; ++i) PersonalChallengeLimiter::StartedFreeMatch();
    GameSettings::Get().PersonalChallengeFreeMatchesLimit = 3;
    EXPECT_EQ(PersonalChallengeLimiter::GetRemainingFreeMatches(), 0) << "never negative";
    EXPECT_FALSE(PersonalChallengeLimiter::CanPlayPersonalChallenge());
    At(10);
    PersonalChallengeLimiter::StartedFreeMatch();
    EXPECT_EQ(Starts(), (std::vector<int32_t>{t0, t0, t0 + 10}));
}

// ---------------------------------------------------------------- the scene

class PersonalChallenge : public PersonalFixture {
protected:
    PersonalChallengeManager& Controller() { return *PersonalChallengeManager::Instance; }
    QuizManager& Quiz() { return *QuizManager::Instance; }
    bool Showing(const char* panel) { return Find(panel) != nullptr; }

    void EnterChallenge() {
        Enter(SceneLoader::PersonalChallange);
        ASSERT_TRUE(PersonalChallengeManager::Instance);
        ASSERT_TRUE(Showing("IntroObject"));
        ASSERT_TRUE(Pump([] { return QuizManager::QuestionsQueue().size() > 3; })) << "no questions prefetched";
    }
    // Waits for the next question to open and its four options to come in.
    void OpenQuestion() {
        ASSERT_TRUE(Pump([this] { return Quiz().canChooseOption; })) << "no question opened";
        Engine().RunFor(0.7, 0.05);
        ASSERT_TRUE(Quiz().canChooseOption);
    }
    void Pick(bool right) {
        const int i = right ? Quiz().correctAnswer : (Quiz().correctAnswer + 1) % 4;
        QuizScriptUI::Instance->options[static_cast<std::size_t>(i)]->GetComponent<engine::ui::Button>()->Click();
    }
    // A whole match from a play button: some right answers, then a wrong one, and the
    // wait until the finish panel opens.
    void PlayMatch(int rightAnswers) {
        Press("StartQuiz");
        ASSERT_TRUE(Showing("QuizObject"));
        for (int i = 0; i < rightAnswers; ++i) {
            OpenQuestion();
            Pick(true);
            Engine().RunFor(2.6, 0.05);
        }
        OpenQuestion();
        Pick(false);
        Engine().RunFor(4.1, 0.05);
        ASSERT_TRUE(Showing("FinishObject"));
    }
    bool MusicPlays(const engine::AudioClipRef& clip) {
        for (auto& channel : AudioSourcesManager::Instance->MusicSources)
            if (channel && channel->Source && channel->Source->Clip() == clip && channel->Source->IsPlaying()) return true;
        return false;
    }
};

TEST_F(PersonalChallenge, FiveFreeMatchesThenEachCostsFiveGold) {
    EnterChallenge();
    EXPECT_EQ(TextOf("PersonalChallengeRemainingFreeText"), "5");
    for (int i = 0; i < 5; ++i) {
        PlayMatch(0);
        EXPECT_FALSE(Confirm().IsShown());
        EXPECT_EQ(TextOf("FinishRemainingFreeText"), std::to_string(4 - i));
    }
    EXPECT_EQ(gold->GetBalance(), 40);
    const auto starts = PersonalChallengeLimiter::StorageItem().Get();

    Press("StartQuiz");
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Title(Confirm()), "تأكيد") << "given no title, the dialog shows its own";
    EXPECT_EQ(Body(Confirm()),
              DisplayText::SplitIntoLines(
                  "لقد تجاوزت العدد المجاني اليومي المسموح من لعب التحدي الشخصي, هل ترغب بدفع 5 دينار للعب؟", 25));
    EXPECT_EQ(Confirm().GreenButtonText, "أجل");
    EXPECT_EQ(Confirm().RedButtonText, "إلغاء");
    EXPECT_TRUE(Showing("FinishObject")) << "nothing starts before the answer";
    PressRed();
    EXPECT_EQ(gold->GetBalance(), 40);
    EXPECT_TRUE(Showing("FinishObject"));

    Press("StartQuiz");
    PressGreen();
    EXPECT_EQ(gold->GetBalance(), 35);
    EXPECT_TRUE(Showing("QuizObject"));
    EXPECT_TRUE(PermanentObjects::Instance->ShouldShowConfirmOnButtonsClick) << "the paid match is running";
    EXPECT_EQ(PersonalChallengeLimiter::StorageItem().Get(), starts) << "a paid match is not a free one";
    OpenQuestion();
}

// The finish panel offers to report the question the match ended on; the report
// reaches the backend only after the player confirms, and a short word follows.
TEST_F(PersonalChallenge, TheLastQuestionCanBeReportedFromTheFinishPanel) {
    EnterChallenge();
    PlayMatch(1);
    const int32_t last = QuizManager::CurrentQuestion().Id;
    ASSERT_GT(last, 0);
    auto reports = [] {
        std::vector<server::QuestionReport> out;
        if (auto store = server::SqliteQuestionReportStore::Open(backend.DataDir() / "qilaa.db"))
            if (auto listed = (*store)->ListReports()) out = *listed;
        return out;
    };
    const std::size_t before = reports().size();

    Press("ReportQuestion");
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines("هل في السؤال الأخير خطأ؟ أرسل بلاغاً ليراجعه فريقنا.", 25));
    EXPECT_EQ(Confirm().GreenButtonText, "أبلغ");
    PressRed();
    EXPECT_EQ(reports().size(), before) << "nothing is sent when the player declines";

    Press("ReportQuestion");
    PressGreen();
    ASSERT_TRUE(Pump([this] { return Info().IsShown(); })) << "no word after the report";
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines("شكراً لك، وصل بلاغك وسنراجع السؤال.", 25));
    const auto after = reports();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const server::QuestionReport& r) {
        return r.questionId == last && r.reason == "wrong_answer";
    }));
}

TEST_F(PersonalChallenge, WithFourGoldAndNoFreeMatchTheStoreIsOffered) {
    for (int i = 0; i < 5; ++i) PersonalChallengeLimiter::StartedFreeMatch();
    gold->SetBalance(4);
    EnterChallenge();
    EXPECT_EQ(TextOf("PersonalChallengeRemainingFreeText"), "0");
    Press("StartQuiz");
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines("لقد تجاوزت العدد المجاني اليومي المسموح من لعب التحدي "
                                                           "الشخصي, وليس لديك رصيد كافي للعب المدفوع",
                                                           25));
    EXPECT_EQ(Confirm().GreenButtonText, "المتجر");
    EXPECT_EQ(Confirm().RedButtonText, "إلغاء");
    PressGreen();
    Engine().Step(0);
    EXPECT_EQ(entered, std::vector<std::string>{"market"});
    EXPECT_EQ(gold->GetBalance(), 4) << "nothing is charged";
}

TEST_F(PersonalChallenge, ANewRecordPaysItsPointsInGoldAndALesserMatchPaysNothing) {
    auto reports = testsupport::CountRequests(*backend->GetApi(), "player/data/set.php");
    score->StorageItem.Set(5);
    score->StorageItem.Save();
    EnterChallenge();
    EXPECT_EQ(TextOf("BestRecord"), "5");

    PlayMatch(7);
    EXPECT_EQ(score->GetBestRecord(), 7);
    EXPECT_EQ(gold->GetBalance(), 47);
    EXPECT_EQ(TextOf("CurrentScore"), "7");
    EXPECT_EQ(TextOf("BestRecord"), "7");
    EXPECT_EQ(TextOf("Golds"), "7");
    EXPECT_TRUE(MusicPlays(Quiz().WinChallenge)) << "the win music plays";
    // The gold flies in from the finish panel: the header's counter waits for it and
    // counts up as the coins land, with no burst of its own.
    auto& header = *PermanentObjects::Instance->Header;
    EXPECT_TRUE(header.Flight->IsFlying());
    EXPECT_EQ(header.Golds->Shown(), 40);
    Engine().RunFor(2, 0.05);
    EXPECT_EQ(header.Flight->Landed(), 7);
    EXPECT_EQ(header.Golds->Shown(), 47);
    EXPECT_EQ(header.GoldsParticles2D->Emitted(), 0);
    ASSERT_TRUE(Pump([&] { return reports->calls == 1; })) << "the new record goes to the player data";
    // Sharing needs the social login first; the invitation stays until a share starts.
    Press("ShareOnFacebookOnClick");
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines("يجب تسجيل الدخول على الفيسبوك حتى تتمكن من مشاركة النتيجة", 25));
    EXPECT_TRUE(Find("ShareOnFacebookIcon"));
    Info().Button->Click();

    PlayMatch(4);
    EXPECT_EQ(gold->GetBalance(), 47);
    EXPECT_FALSE(header.Flight->IsFlying()) << "no gold, no coins";
    EXPECT_FALSE(header.Golds->IsHeld());
    EXPECT_EQ(TextOf("CurrentScore"), "4");
    EXPECT_EQ(TextOf("BestRecord"), "7");
    EXPECT_EQ(TextOf("Golds"), "7");
    Pump([] { return platform::HttpClient::Default().Running() == 0; });
    EXPECT_EQ(reports->calls, 1) << "a lesser match reports nothing";

    // A match without a point shows 0, not the points of the match before.
    PlayMatch(0);
    EXPECT_EQ(TextOf("CurrentScore"), "0");
}

TEST_F(PersonalChallenge, AMistakeEndsFourSecondsLaterATimeOutTwoWithTheAdOfferedFirst) {
    GameSettings::Get().InterstitialAdsShowInterval = 100;  // counted, never shown
    EnterChallenge();
    struct Case {
        const char* what;
        bool timeOut;
        double delay;
    };
    for (const Case c : {Case{"mistake", false, 4}, Case{"time-out", true, 2}}) {
        SCOPED_TRACE(c.what);
        Press("StartQuiz");
        OpenQuestion();
        const int offered = AdsManager::InterstitialAdShowCounter();
        if (c.timeOut) {
            ASSERT_TRUE(Engine().RunUntil([this] { return !Quiz().canChooseOption; }, 40, 0.05));
        } else {
            Pick(false);
        }
        Engine().Step(0);
        EXPECT_EQ(AdsManager::InterstitialAdShowCounter(), offered + 1) << "the ad is offered before the wait";
        Engine().RunFor(c.delay - 0.1, 0.05);
        EXPECT_TRUE(Showing("QuizObject"));
        EXPECT_FALSE(Quiz().isEnded);
        Engine().RunFor(0.15, 0.05);
        EXPECT_TRUE(Showing("FinishObject"));
        EXPECT_TRUE(Quiz().isEnded);
        EXPECT_FALSE(PermanentObjects::Instance->ShouldShowConfirmOnButtonsClick);
        EXPECT_EQ(TextOf("CurrentScore"), "0");
    }
}

TEST_F(PersonalChallenge, AFailedFetchOffersAnotherTryOrTheFinish) {
    EnterChallenge();
    const auto token = Tovaro::BaaS::API::PlayerToken();
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"refused by the backend", [] { Tovaro::BaaS::API::Session()->PlayerToken.reset(); }, "خلل",
         "حدث خلل أثناء جلب البيانات من السيرفر, يمكنك المحاولة مرةً أخرى بعد قليل"},
        {"no connection", [] { ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL("http://127.0.0.1:1")); }, "فشل في الاتصال",
         "الرجاء التحقق من اتصالك بالانترنت ثم المحاولة مرةً أخرى"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Press("StartQuiz");
        OpenQuestion();
        Pick(true);
        QuizManager::QuestionsQueue().clear();
        c.breakIt();
        Controller().loadNewQuestions();
        ASSERT_TRUE(Pump([this] { return Confirm().IsShown(); }));
        EXPECT_EQ(Title(Confirm()), c.title);
        EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines(c.text, 25));
        EXPECT_EQ(Confirm().GreenButtonText, "أعد المحاولة");
        EXPECT_EQ(Confirm().RedButtonText, "العودة");

        // Another try, with the backend back: the match waits, then goes on.
        Tovaro::BaaS::API::Session()->PlayerToken = token;
        ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL(backend->BaseUrl()));
        Engine().RunFor(2.6, 0.05);  // the next question is due, the queue is empty
        EXPECT_FALSE(Quiz().canChooseOption);
        PressGreen();
        OpenQuestion();
        EXPECT_EQ(Quiz().QuestionOrder, 2);

        // Failing again and going back ends the match: the point made is saved.
        Pick(true);
        QuizManager::QuestionsQueue().clear();
        c.breakIt();
        Controller().loadNewQuestions();
        ASSERT_TRUE(Pump([this] { return Confirm().IsShown(); }));
        PressRed();
        Engine().Step(0);
        EXPECT_TRUE(Showing("FinishObject"));
        EXPECT_EQ(TextOf("CurrentScore"), "2");

        // The finish panel's own prefetch fails too: going back now only closes the
        // dialog, and the panel stays.
        ASSERT_TRUE(Pump([this] { return Confirm().IsShown(); }));
        PressRed();
        Engine().Step(0);
        EXPECT_FALSE(Confirm().IsShown());
        EXPECT_TRUE(Showing("FinishObject"));
        EXPECT_EQ(TextOf("CurrentScore"), "2");
        Tovaro::BaaS::API::Session()->PlayerToken = token;
        ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL(backend->BaseUrl()));
        Controller().loadNewQuestions();
        ASSERT_TRUE(Pump([] { return QuizManager::QuestionsQueue().size() > 3; }));
    }
}

TEST_F(PersonalChallenge, TheBackKeyGoesHomeAndAsksFirstDuringAMatch) {
    EnterChallenge();
    Back();
    Engine().Step(0);
    EXPECT_EQ(Scene(), SceneLoader::Main);

    EnterChallenge();
    Press("StartQuiz");
    OpenQuestion();
    Back();
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines("هل أنت متأكد؟ سيتم إنهاء السباق", 25));
    PressGreen();
    Engine().Step(0);
    EXPECT_EQ(Scene(), SceneLoader::Main);
    EXPECT_FALSE(PersonalChallengeManager::Instance);
    EXPECT_EQ(TextOf("PersonalChallengeRemainingFreeText"), "4") << "the abandoned match stays counted";
}

// ---------------------------------------------------------------- offline, and dialogs over a question

class OfflinePersonalChallenge : public PersonalChallenge {
protected:
    void Offline() { ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL("http://127.0.0.1:1")); }
    void Online() { ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL(backend->BaseUrl())); }
    bool VeilShown() {
        auto* objects = PermanentObjects::Instance.Get();
        return objects && objects->Loading && objects->Loading->ActiveSelf();
    }
    std::string VeilNote() { return PermanentObjects::Instance->LoadingNote->Logical(); }
    // Frames of 1/20 s (game time moves) until done() holds.
    bool Run(const std::function<bool()>& done, int frames = 400) { return Pump(done, frames, 0.05); }
};

// The intro's fetch failed and the player went back; a start then fetches by itself,
// tries again while saying so, and the free match counts only when its first question
// is shown.
TEST_F(OfflinePersonalChallenge, AStartAfterAFailedPrefetchFetchesRetriesAndCountsOnlyWhenShown) {
    Offline();
    Enter(SceneLoader::PersonalChallange);
    ASSERT_TRUE(Pump([this] { return Confirm().IsShown(); })) << "the intro's fetch fails";
    PressRed();  // "العودة": only closes
    Engine().Step(0);
    Press("StartQuiz");
    ASSERT_TRUE(Showing("QuizObject"));
    ASSERT_TRUE(Run([this] { return Controller().IsRetryingQuestions(); }));
    EXPECT_TRUE(VeilShown());
    EXPECT_EQ(VeilNote(), PermanentObjects::RetryingCaption);
    EXPECT_EQ(PersonalChallengeLimiter::GetRemainingFreeMatches(), 5) << "nothing shown, nothing counted";

    Online();
    ASSERT_TRUE(Run([this] { return Quiz().canChooseOption; })) << "the next try brings the question";
    EXPECT_FALSE(VeilShown());
    EXPECT_EQ(VeilNote(), PermanentObjects::LoadingCaption);
    EXPECT_EQ(PersonalChallengeLimiter::GetRemainingFreeMatches(), 4);
}

// Leaving a match that waits for its first question takes the veil with it and spends
// nothing.
TEST_F(OfflinePersonalChallenge, LeavingAMatchThatWaitsTakesTheVeilAlong) {
    EnterChallenge();
    Offline();
    QuizManager::QuestionsQueue().clear();
    Press("StartQuiz");
    ASSERT_TRUE(Run([this] { return Controller().IsRetryingQuestions(); }));
    ASSERT_TRUE(VeilShown());
    Back();
    ASSERT_TRUE(Confirm().IsShown());
    PressGreen();
    Engine().Step(0);
    EXPECT_EQ(Scene(), SceneLoader::Main);
    Engine().Step(0);
    EXPECT_FALSE(VeilShown()) << "the veil would cover the main scene until a restart";
    EXPECT_EQ(PersonalChallengeLimiter::GetRemainingFreeMatches(), 5);
}

// A paid match whose questions never come: three tries (1, 2 and 4 seconds apart), then
// the question; going back returns to the intro with the gold given back.
TEST_F(OfflinePersonalChallenge, APaidMatchThatNeverStartsAsksAfterItsTriesAndGivesTheGoldBack) {
    GameSettings::Get().PersonalChallengeFreeMatchesLimit = 0;
    gold->Increase(20);
    const int32_t before = gold->GetBalance();
    EnterChallenge();
    Offline();
    QuizManager::QuestionsQueue().clear();
    Press("StartQuiz");
    ASSERT_TRUE(Confirm().IsShown());
    PressGreen();  // "أجل": pay
    Engine().Step(0);
    EXPECT_EQ(gold->GetBalance(), before - GameSettings::Get().PersonalChallengePaiedPrice);
    ASSERT_TRUE(Run([this] { return Controller().IsRetryingQuestions(); }));
    Engine().RunFor(6.5, 0.05);
    EXPECT_FALSE(Confirm().IsShown()) << "still trying";
    ASSERT_TRUE(Run([this] { return Confirm().IsShown(); }));
    EXPECT_EQ(Confirm().RedButtonText, "العودة");
    PressRed();
    Engine().Step(0);
    EXPECT_TRUE(Showing("IntroObject"));
    EXPECT_FALSE(VeilShown());
    EXPECT_EQ(gold->GetBalance(), before);
}

// The leave question over a running question holds the countdown and hides the
// question: no time-out behind it, no free time to think.
TEST_F(PersonalChallenge, TheLeaveQuestionHoldsTheCountdownAndHidesTheQuestion) {
    EnterChallenge();
    Press("StartQuiz");
    OpenQuestion();
    const float before = Quiz().timer;
    Back();
    ASSERT_TRUE(Confirm().IsShown());
    Engine().RunFor(60, 0.05);
    EXPECT_TRUE(Quiz().IsHeldByDialog());
    EXPECT_LT(Quiz().timer, before + 0.1f);
    EXPECT_FALSE(Quiz().isEnded);
    EXPECT_FALSE(Showing("FinishObject"));
    EXPECT_FALSE(QuizScriptUI::Instance->questionBody->Owner().ActiveSelf());
    for (auto& option : QuizScriptUI::Instance->options) EXPECT_FALSE(option->Owner().ActiveSelf());

    PressRed();  // stay
    Engine().RunFor(1, 0.05);
    EXPECT_FALSE(Quiz().IsHeldByDialog());
    EXPECT_TRUE(QuizScriptUI::Instance->questionBody->Owner().ActiveSelf());
    for (auto& option : QuizScriptUI::Instance->options) EXPECT_TRUE(option->Owner().ActiveSelf());
    EXPECT_GT(Quiz().timer, before + 0.5f);
    EXPECT_TRUE(Quiz().canChooseOption);
}

// Where the countdown runs on under the question (the online match: the opponent does
// not wait), the question goes when the match ends beneath it.
TEST_F(PersonalChallenge, ALeaveQuestionThatOutlivesItsMatchCloses) {
    EnterChallenge();
    Press("StartQuiz");
    OpenQuestion();
    QuizManager::Mode() = QuizMode::OnlineChallange;
    Back();
    ASSERT_TRUE(Confirm().IsShown());
    ASSERT_TRUE(Pump([this] { return Showing("FinishObject"); }, 1200, 0.05)) << "the time runs out beneath";
    EXPECT_FALSE(Quiz().IsHeldByDialog());
    EXPECT_FALSE(Confirm().IsShown()) << "no question to end a match that has ended";
    EXPECT_EQ(Scene(), SceneLoader::PersonalChallange);
}

}  // namespace
