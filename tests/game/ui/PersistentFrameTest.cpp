// The frame's own behaviour: header counters and the gold burst, the free-gold hour,
// the footer's buttons and its free-gold button, and what a running quiz asks of it.
#include <map>
#include <string>
#include <vector>

#include "game/quiz/QuizShellLink.h"
#include "game/ui/DisplayText.h"
#include "game/ui/FrameFixture.h"
#include "game/ui/LoadingUI.h"
#include "modules/storage/IntStorageItem.h"
#include "platform/Clock.h"

// Adds a clock reset to the shared frame fixture; the tests below step the engine by hand and read
// the frame's objects directly.
class PersistentFrameTest : public FrameFixture {
protected:
    void TearDown() override {
        // The clock is static, so a time frozen by one test would otherwise still hold in the
        // next.
        platform::Clock::Reset();
        FrameFixture::TearDown();
    }
};

TEST_F(PersistentFrameTest, HeaderCountersStartAtTheBalancesAndFollowThem) {
    EXPECT_EQ(Header().Golds->Shown(), 50);
    EXPECT_EQ(Header().Diamonds->Shown(), 3);
    gold->Decrease(20);
    diamonds->Increase(4);
    // One second in 20 frames: the counters are read after they have had time to reach the new
    // balances, 50 - 20 = 30 and 3 + 4 = 7.
    Engine().RunFor(1, 0.05);
    EXPECT_EQ(Header().Golds->Shown(), 30);
    EXPECT_EQ(Header().Diamonds->Shown(), 7);
    EXPECT_EQ(Header().Golds->Amount->Logical(), "30");
    EXPECT_EQ(Header().GoldsParticles2D->Emitted(), 0) << "a loss plays no burst";
}

TEST_F(PersistentFrameTest, AGoldGainPlaysOneParticlePerCoinSpreadOverATenthOfASecondEachUpToOneAndAHalf) {
    struct Case {
        int gain;
        double spread;
    };
    // At a tenth of a second per coin, 30 coins would need 3 s and are held to 1.5; 5 coins take
    // 0.5; a single coin has nothing to be spread over.
    for (const Case c : {Case{30, 1.5}, Case{5, 0.5}, Case{1, 0.0}}) {
        SCOPED_TRACE(c.gain);
        auto& burst = *Header().GoldsParticles2D;
        // All three cases share one burst, so it is emptied first; the count checked at the end
        // must belong to this gain alone.
        burst.Clear();
        gold->Increase(c.gain);
        // Frames of 10 ms: the last coin leaves within the last tenth before the end.
        Engine().RunFor(c.spread > 0.1 ? c.spread - 0.1 - 0.005 : 0, 0.01);
        // The clock now stands at 1.395 s for 30 coins and 0.395 s for 5, just before the last
        // coin is due. A single coin is left out because no time has run for it.
        if (c.gain > 1) {
            EXPECT_GT(burst.Waiting(), 0);
        }
        // Carries the clock to 1.515 s or 0.515 s, slightly past the spread, by when nothing may
        // be waiting and the emitted total must equal the gain.
        Engine().RunFor(0.12, 0.01);
        EXPECT_EQ(burst.Waiting(), 0);
        EXPECT_EQ(burst.Emitted(), c.gain);
    }
}

TEST_F(PersistentFrameTest, TheFreeGoldHourStartsTheFirstTimeGoldFallsBelowTen) {
    // The clock is frozen in milliseconds while the stored hour is in seconds, hence three fewer
    // zeros in the values expected below.
    platform::Clock::Freeze(1'800'000'000'000);
    gold->SetBalance(12);
    // Reads the stored key itself, which tells "never written" apart from a stored number.
    Tovaro::Storage::IntStorageItem hour("free_golds_per_hour");
    EXPECT_FALSE(hour.IsPreviouslyStored()) << "12 is not low";

    gold->SetBalance(8);
    EXPECT_TRUE(hour.IsPreviouslyStored());
    EXPECT_EQ(Objects().FreeGoldsPerHour.Get(), 1'800'000'000);

    // Moves the time on by 300 s, so a rewritten hour would read 1'800'000'300 and be noticed.
    platform::Clock::Advance(std::chrono::minutes(5));
    // Covers a further drop while already low, a recovery above ten and a second fall below it;
    // none of them may move the first time.
    gold->SetBalance(4);
    gold->SetBalance(15);
    gold->SetBalance(2);
    EXPECT_EQ(Objects().FreeGoldsPerHour.Get(), 1'800'000'000) << "later drops keep the first time";
}

TEST_F(PersistentFrameTest, FooterShowsExactlyOneOfHomeAndFreeGold) {
    EXPECT_TRUE(Footer().FreeGoldsButton->IsShown());
    EXPECT_FALSE(Footer().Home->IsShown());
    Footer().ShowHomeButton();
    EXPECT_TRUE(Footer().Home->IsShown());
    EXPECT_FALSE(Footer().FreeGoldsButton->IsShown());
    Footer().ShowFreeGoldsButton();
    EXPECT_FALSE(Footer().Home->IsShown());
    EXPECT_TRUE(Footer().FreeGoldsButton->IsShown());
    EXPECT_TRUE(Footer().Market->IsShown());
    EXPECT_TRUE(Footer().Settings->IsShown());
}

TEST_F(PersistentFrameTest, FreeGoldButtonWaitsForAVideoAndWaitsAgainAfterEachPress) {
    auto& button = *Footer().FreeGoldsButton;
    EXPECT_FALSE(button.IsEnabled());
    ASSERT_TRUE(Engine().RunUntil([&] { return button.IsEnabled(); }, 10, 0.1));
    EXPECT_TRUE(ads->IsRewardedVideoAvailable());

    Press(&button);
    EXPECT_EQ(AdsManager::RewardedAdCause(), "free_golds");
    EXPECT_FALSE(button.IsEnabled());
    Engine().RunFor(0.2, 0.1);
    ASSERT_TRUE(ads->CurrentShow()) << "the video is on screen";

    // The player watches to the end and closes; the next video takes its load time.
    Engine().RunFor(ads->Settings().rewardedSeconds + 0.2, 0.1);
    // The close comes 0.2 s after the video's full length, so this is a watched video and not one
    // broken off.
    ads->CloseAd();
    Engine().RunFor(1, 0.1);
    EXPECT_FALSE(button.IsEnabled());
    ASSERT_TRUE(Engine().RunUntil([&] { return button.IsEnabled(); }, 10, 0.1));
}

namespace {

// A rewarded-video role that never has a video and counts how often it is asked.
struct NeverReady : AdPlatform {
    int asked = 0;
    void Init() override {}
    void ShowRewardedAd() override {}
    // The comma counts the question first and then answers false.
    bool IsRewardedAdReady() override { return ++asked, false; }
    bool IsInterstitialAdReady() override { return false; }
    void LoadInterstitialAd() override {}
    void ShowInterstitialAd() override {}
};

}  // namespace

TEST_F(PersistentFrameTest, WithNoVideoEverReadyTheButtonStaysDisabledAndAsksOnceASecond) {
    auto never = std::make_shared<NeverReady>();
    // The test keeps its own shared pointer to the role, so it can go on reading and resetting the
    // counter after handing it over.
    AdsManager::RewardedVideoAdPlatform() = never;
    Engine().RunFor(1.0, 0.05);  // the poller's current wait ends on the new role
    never->asked = 0;
    Engine().RunFor(10.0, 0.05);
    // One question a second gives 10 in 10 s; the margin of one allows for where the window starts
    // within the poller's wait.
    EXPECT_NEAR(never->asked, 10, 1);
    EXPECT_FALSE(Footer().FreeGoldsButton->IsEnabled());

    // Pressing a disabled button does nothing; a press from code does not start a
    // second poller either.
    Press(Footer().FreeGoldsButton.Get());
    // Calls the handler directly, past the disabled button that stopped the press above.
    Footer().GetFreeGolds();
    never->asked = 0;
    Engine().RunFor(10.0, 0.05);
    // A second poller running beside the first would bring this to about 20.
    EXPECT_NEAR(never->asked, 10, 1);
}

TEST_F(PersistentFrameTest, DuringAMatchTheFrameButtonsAskBeforeLeavingAndAfterItLeaveAtOnce) {
    Engine().Scenes().LoadScene("quiz");
    Settle();
    Footer().ShowHomeButton();
    // True makes the frame's buttons ask first, and the message is the text the dialog will show.
    QuizShellLink::OnConfirmOnButtonsClick.Invoke(true, QuizShellLink::ConfirmLeaveMatchMessage);
    EXPECT_TRUE(PermanentObjects::Instance->ShouldShowConfirmOnButtonsClick);

    Press(Footer().Home.Get());
    Settle();
    EXPECT_EQ(Scene(), "quiz");
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Confirm().BodyText->Logical(), DisplayText::SplitIntoLines("هل أنت متأكد؟ سيتم إنهاء السباق", 25));
    // Red declines and green agrees; only green lets the scene change that was asked for go ahead.
    Press(Confirm().RedButton.Get());
    Settle();
    EXPECT_EQ(Scene(), "quiz") << "declining stays in the match";

    Press(Footer().Market.Get());
    Press(Confirm().GreenButton.Get());
    Settle();
    EXPECT_EQ(Scene(), "market");
    EXPECT_FALSE(Confirm().IsShown());

    Engine().Scenes().LoadScene("quiz");
    Settle();
    // Withdraws the question, so Settings below leaves the quiz without opening the dialog.
    QuizShellLink::OnConfirmOnButtonsClick.Invoke(false, {});
    Press(Footer().Settings.Get());
    Settle();
    EXPECT_EQ(Scene(), "settings");
    EXPECT_FALSE(Confirm().IsShown());
}

TEST_F(PersistentFrameTest, TheQuizDrivesTheLoadingVeilAndTheMenuMusic) {
    auto* veil = Objects().Loading.Get();
    ASSERT_TRUE(veil);
    EXPECT_FALSE(veil->ActiveSelf());
    QuizShellLink::OnLoadingIndicator.Invoke(true);
    EXPECT_TRUE(veil->ActiveSelf());
    QuizShellLink::OnLoadingIndicator.Invoke(false);
    EXPECT_FALSE(veil->ActiveSelf());

    auto* music = Objects().BackgroundMusicSource.Get();
    ASSERT_TRUE(music) << "the menu music has its channel";
    EXPECT_TRUE(music->Source->IsPlaying());
    QuizShellLink::OnPauseBackgroundMusic.Invoke();
    EXPECT_FALSE(music->Source->IsPlaying());
    // The booking is what lets the restart below find the same channel again.
    EXPECT_TRUE(music->isBooked()) << "a paused channel keeps its place";
    QuizShellLink::OnRestartBackgroundMusic.Invoke();
    EXPECT_TRUE(music->Source->IsPlaying());
}

TEST_F(PersistentFrameTest, TheFrameOutlivesSceneChanges) {
    Engine().Scenes().LoadScene("market");
    Settle();
    Engine().Scenes().LoadScene("main");
    Settle();
    EXPECT_TRUE(PermanentObjects::Instance);
    EXPECT_TRUE(DialogsUI::Instance);
    EXPECT_TRUE(SceneLoader::Instance);
    EXPECT_TRUE(AdsManager::Instance());
    EXPECT_TRUE(PermanentBackground::Instance);
    PermanentBackground::Hide();
    // Hiding only deactivates the owner; the instance stays reachable, which Show needs to bring
    // it back.
    EXPECT_FALSE(PermanentBackground::Instance->Owner().ActiveSelf());
    PermanentBackground::Show();
    EXPECT_TRUE(PermanentBackground::Instance->Owner().ActiveSelf());
}

namespace {

void CollectActive(const engine::GameObject& o, std::map<std::string, int>& names) {
    // An inactive object ends the walk for its whole subtree, so hidden dialogs and buttons cannot
    // count as repeats.
    if (!o.ActiveInHierarchy()) return;
    ++names[o.Name()];
    for (std::size_t i = 0; i < o.ChildCount(); ++i) CollectActive(*o.Child(i), names);
}

// Names that more than one active object of the frame carries; button captions are all
// "Text" on purpose (they are found under their button).
std::vector<std::string> RepeatedNames(engine::Engine& e) {
    std::map<std::string, int> names;
    // Only the persistent scene is walked; names in the current game scene are not compared.
    const engine::Scene& frame = e.Scenes().PersistentScene();
    for (std::size_t i = 0; i < frame.RootCount(); ++i) CollectActive(*frame.Root(i), names);
    std::vector<std::string> repeated;
    // Two active objects called "Title" would be reported as "Title x2".
    for (auto& [name, n] : names)
        if (n > 1 && name != "Text") repeated.push_back(name + " x" + std::to_string(n));
    return repeated;
}

}  // namespace

TEST_F(PersistentFrameTest, EveryActiveObjectOfTheFrameHasANameOfItsOwn) {
    // Comparing with an empty list, not just its size, makes a failure print the repeated names.
    EXPECT_EQ(RepeatedNames(Engine()), std::vector<std::string>{});
    Dialogs().GetInfoDialog().SetText("أ").Show();
    EXPECT_EQ(RepeatedNames(Engine()), std::vector<std::string>{});
    // The info dialog goes away first, so the next check sees the confirm dialog together with the
    // loading veil.
    Dialogs().HideAll();
    Dialogs().GetConfirmDialog().SetText("ب").Show();
    PermanentObjects::ShowLoading();
    EXPECT_EQ(RepeatedNames(Engine()), std::vector<std::string>{});
    // The ad is shown only once one is ready, and then gets half a second to put its own objects
    // on the frame.
    ASSERT_TRUE(Engine().RunUntil([] { return AdsManager::IsRewardedAdReady(); }, 10, 0.1));
    AdsManager::ShowRewardedAd("free_golds");
    Engine().RunFor(0.5, 0.1);
    EXPECT_EQ(RepeatedNames(Engine()), std::vector<std::string>{});
}
