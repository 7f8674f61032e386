// The home screen: the daily gift and its 24-hour wait, the exit question on the back
// key, the ways into the modes, the friends' challenge behind the social login, the
// free personal matches left and the low-gold watch.
#include "game/challenges/PersonalFixture.h"
#include "game/social/AppleSignInSession.h"
#include "game/market/FreeGoldsAfterHour.h"
#include "game/ui/DisplayText.h"
#include "platform/Log.h"
#include "platform/apple/SandboxAppleSignIn.h"
#include "modules/social/SocialFixture.h"

namespace {

class MainScreen : public PersonalFixture {
protected:
    MainSceneManager& Main() { return *MainSceneManager::Instance; }
    bool GiftUsable() { return Main().FreeGolds->Interactable(); }
    Tovaro::Storage::IntStorageItem& GiftTaken() { return PermanentObjects::Instance->FreeGoldsStorage; }
    void EnterMain() {
        Enter(SceneLoader::Main);
        ASSERT_TRUE(MainSceneManager::Instance);
    }
};

TEST_F(MainScreen, TheDailyGiftPaysOnceAndComesBackADayLater) {
    EnterMain();
    EXPECT_TRUE(GiftUsable()) << "never taken";
    Press("FreeGolds");
    EXPECT_EQ(gold->GetBalance(), 50);
    EXPECT_FALSE(GiftUsable());
    EXPECT_EQ(GiftTaken().Get(), kStartSeconds);
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Title(Info()), "هدية");
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines("لقد حصلت على 10 دنانير مجاناً\n كل يوم سيحصل كل لاعب على 10 "
                                                        "دنانير مجانية عند دخوله للعبة والضغط على صندوق الدنانير "
                                                        "المجانية",
                                                        25));
    Press("FreeGolds");
    EXPECT_EQ(gold->GetBalance(), 50) << "a pressed gift cannot be pressed again";

    // Coming back an hour later: still waiting, and the wait ends a day after the gift.
    Later(3600);
    EnterMain();
    EXPECT_FALSE(GiftUsable());
    Engine().RunFor(86400 - 3600 - 60, 30);
    EXPECT_FALSE(GiftUsable());
    Engine().RunFor(90, 30);
    EXPECT_TRUE(GiftUsable());
    EXPECT_FALSE(GiftTaken().IsPreviouslyStored());

    // Taken again; a start of the screen a day and a second later finds it usable.
    Press("FreeGolds");
    EXPECT_EQ(gold->GetBalance(), 60);
    Later(86401);
    EnterMain();
    EXPECT_TRUE(GiftUsable());
    EXPECT_FALSE(GiftTaken().IsPreviouslyStored());
}

TEST_F(MainScreen, TheBackKeyAsksToExitAndAsksAgainAfterACancel) {
    EnterMain();
    Back();
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines("هل ترغب حقاً في الخروج؟", 25));
    EXPECT_EQ(Title(Confirm()), "تأكيد");
    EXPECT_EQ(Confirm().GreenButtonText, "الخروج");
    EXPECT_EQ(Confirm().RedButtonText, "إلغاء");
    Back();  // declines the open question
    EXPECT_FALSE(Confirm().IsShown());
    Back();
    ASSERT_TRUE(Confirm().IsShown()) << "the question is back on the key";
    PressRed();
    Back();
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_FALSE(Engine().QuitRequested());
    PressGreen();
    EXPECT_TRUE(Engine().QuitRequested());
}

TEST_F(MainScreen, ModeButtonsOpenTheirScenes) {
    std::vector<int> factors;
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case c : {Case{"GoToOnlineChallange", "map"}, Case{"GoToDoubleOnlineChallange", "map"},
                         Case{"GoToLeaderBoard", "leaderboard"}}) {
        SCOPED_TRACE(c.button);
        EnterMain();
        entered.clear();
        Press(c.button);
        Engine().Step(0);
        // The factor the run's session keeps for the match the map is opened for.
        if (std::string(c.scene) == "map") factors.push_back(GameManagerScript::Session().PrizeMultiplyFactor);
        EXPECT_EQ(entered, std::vector<std::string>{c.scene});
    }
    EXPECT_EQ(factors, (std::vector<int>{1, 2}));

    EnterMain();
    Press("GoToPersonalChallange");
    Engine().Step(0);
    EXPECT_EQ(Scene(), SceneLoader::PersonalChallange);
}

TEST_F(MainScreen, FriendsChallengesAskForTheSocialLoginWithItsButtonInTheDialog) {
    EnterMain();
    Press("GoToFriendsChallenge");
    EXPECT_TRUE(entered.empty());
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines(
                                "للدخول إلى قسم تحدي الأصدقاء عليك تسجيل الدخول عبر الفيسبوك أولاً", 25));
    engine::GameObject& lent = *Main().ConnectWithFacebookInsideDialog;
    EXPECT_TRUE(lent.ActiveInHierarchy());
    EXPECT_EQ(lent.Parent(), Info().Children.Get());
    Info().Button->Click();
    Engine().Step(0);
    EXPECT_FALSE(Info().IsShown());
    DialogsUI::Instance->GetInfoDialog();  // the next use of the dialog hands it back
    EXPECT_FALSE(lent.ActiveSelf());
    EXPECT_EQ(lent.Parent()->Name(), "MainScene");

    // Its button, with no social layer to log in with: the dialog closes and no loading
    // veil is left over the screen.
    Press("GoToFriendsChallenge");
    lent.GetComponent<engine::ui::Button>()->Click();
    Engine().Step(0);
    EXPECT_FALSE(Info().IsShown());
    EXPECT_FALSE(PermanentObjects::Instance->Loading->ActiveSelf());
}

TEST_F(MainScreen, ShowsTheFreeMatchesLeftAndWatchesALowGoldBalance) {
    PersonalChallengeLimiter::StartedFreeMatch();
    PersonalChallengeLimiter::StartedFreeMatch();
    gold->SetBalance(5);
    EnterMain();
    auto shown = [] { return FreeGoldsAfterHour::Instance()->Owner().ActiveSelf(); };
    EXPECT_EQ(TextOf("PersonalChallengeRemainingFreeText"), "3");
    EXPECT_FALSE(Find("SignInWithAppleGO"));
    EXPECT_TRUE(Find("ConnectWithFacebook")) << "not logged in";
    gold->Increase(3);
    EXPECT_TRUE(shown()) << "8 gold: the hourly gift still matters";
    gold->Increase(2);
    EXPECT_FALSE(shown());
    FreeGoldsAfterHour::Instance()->Owner().SetActive(true);
    gold->Increase(2);
    EXPECT_TRUE(shown()) << "watched once";
}

TEST_F(MainScreen, TheSocialLoginShowsItsOutcomeAndStartsTheChallengesPoller) {
    ASSERT_NO_FATAL_FAILURE(StartSandboxSocialNetwork());
    auto& dialogs = socialDialogs;
    EnterMain();
    auto polling = [] { return MainSceneManager::Instance && MainSceneManager::Instance->IsCheckingForChallenges; };
    auto& loading = *PermanentObjects::Instance->Loading;

    // Cancelled: only the loading veil goes. The veil is up from the tap on (the
    // loopback backend may answer within the next frame already).
    ASSERT_TRUE(ButtonNamed("ConnectWithFacebook"));
    ButtonNamed("ConnectWithFacebook")->Click();
    EXPECT_TRUE(loading.ActiveSelf());
    Engine().Step(0);
    ASSERT_TRUE(Pump([&] { return !loading.ActiveSelf(); }));
    EXPECT_TRUE(Find("ConnectWithFacebook"));
    EXPECT_FALSE(Info().IsShown());
    EXPECT_FALSE(polling());

    dialogs->loginAnswers.push_back(Tovaro::Social::testing::NewAccount("سارة", {"public_profile", "user_friends"}));
    Press("ConnectWithFacebook");
    ASSERT_TRUE(Pump([&] { return Info().IsShown(); }));
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines("تم تسجيل الدخول بنجاح إلى الفيسبوك", 25));
    EXPECT_FALSE(Find("ConnectWithFacebook"));
    EXPECT_TRUE(polling()) << "the friends' challenges are polled from now on";

    // The friends' challenges are open now.
    Info().Button->Click();
    Press("GoToFriendsChallenge");
    Engine().Step(0);
    EXPECT_EQ(entered, std::vector<std::string>{"friends"});
}

}  // namespace

namespace {

// The Apple button stays hidden; the flow behind it holds the veil until the login ends
// and keeps the button hidden whatever the answer.
TEST_F(MainScreen, SignInWithAppleHoldsTheVeilUntilTheLoginEndsAndTheButtonStaysHidden) {
    struct Case {
        platform::apple::SandboxLoginOutcome outcome;
        const char* logged;
    };
    for (const Case& c : {Case{platform::apple::SandboxLoginOutcome::Cancel, "Error when Login with Apple"},
                          Case{platform::apple::SandboxLoginOutcome::Authorize, "Hiding Wait Panel"}}) {
        SCOPED_TRACE(c.logged);
        platform::apple::SandboxAppleOptions options;
        options.account = {"apple-main-screen", "", "Apple Player"};
        options.outcome = c.outcome;
        Engine().GetServices().Provide(
            std::make_unique<AppleSignInSession>(std::make_shared<platform::apple::SandboxAppleSignIn>(options)));
        EnterMain();
        ASSERT_TRUE(Main().SignInWithAppleGO);
        EXPECT_FALSE(Main().SignInWithAppleGO->ActiveSelf());
        bool logged = false;
        const std::size_t sink = platform::Log::AddSink([&](platform::LogLevel, std::string_view line) {
            if (line == c.logged) logged = true;
        });
        auto& loading = *PermanentObjects::Instance->Loading;
        Main().SignInWithApple();
        EXPECT_TRUE(loading.ActiveSelf());
        EXPECT_TRUE(Pump([&] { return !loading.ActiveSelf(); }, 200, 0.1));
        platform::Log::RemoveSink(sink);
        EXPECT_TRUE(logged);
        EXPECT_FALSE(Main().SignInWithAppleGO->ActiveSelf());
    }
}

}  // namespace
