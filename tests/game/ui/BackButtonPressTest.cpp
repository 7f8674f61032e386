// The back key's order: a running ad, the confirmation dialog, the information dialog,
// then the scenes' handlers, one of them per press.
#include <string>
#include <vector>

#include "support/Subscriptions.h"
#include "game/ui/FrameFixture.h"

// Presses the back key against a whole frame and finds out who answered it. Scene and dialog
// handlers append a tag to ran, so one comparison shows both which of them ran and in what order.
// Back() queues the key and steps one frame, so the expectations after it see the press already
// handled.
class BackButtonPressTest : public FrameFixture {
protected:
    testutil::Subscriptions subs;
    std::vector<std::string> ran;
    void AddSceneHandlers() {
        subs += BackButtonPress::OnBackPress.Add([this] { ran.push_back("scene 1"); });
        subs += BackButtonPress::OnBackPress.Add([this] { ran.push_back("scene 2"); });
    }
};

TEST_F(BackButtonPressTest, ConfirmDialogDeclinesAndTheSceneHandlerDoesNotRun) {
    AddSceneHandlers();
    Dialogs().GetInfoDialog().SetText("معلومة").ButtonOnClick([this] { ran.push_back("info"); }).Show();
    Dialogs().GetConfirmDialog()
        .SetText("هل أنت متأكد؟")
        .GreenButtonOnClick([this] { ran.push_back("accept"); })
        .RedButtonOnClick([this] { ran.push_back("decline"); })
        .Show();

    // Back on the confirmation runs the red button's handler, never the green one's; both are set
    // so that a mix-up would show in ran.
    Back();
    EXPECT_FALSE(Confirm().IsShown());
    EXPECT_TRUE(Info().IsShown()) << "one thing per press";
    EXPECT_EQ(ran, (std::vector<std::string>{"decline"}));

    Back();
    EXPECT_FALSE(Info().IsShown());
    EXPECT_EQ(ran, (std::vector<std::string>{"decline", "info"}));

    Back();
    // One per press means one layer, not one handler: with both dialogs closed, a single press
    // runs both scene handlers, in the order they were added.
    EXPECT_EQ(ran, (std::vector<std::string>{"decline", "info", "scene 1", "scene 2"}));
}

TEST_F(BackButtonPressTest, WithNothingOpenAndNoHandlerNothingHappens) {
    Back();
    EXPECT_EQ(Scene(), "main");
    EXPECT_FALSE(Info().IsShown());
    EXPECT_FALSE(Confirm().IsShown());
}

TEST_F(BackButtonPressTest, ARemovedSceneHandlerNoLongerRuns) {
    // Kept apart from subs so that this one connection can be cut while the other stays.
    auto first = BackButtonPress::OnBackPress.Add([this] { ran.push_back("gone"); });
    subs += BackButtonPress::OnBackPress.Add([this] { ran.push_back("stays"); });
    first.Disconnect();
    Back();
    EXPECT_EQ(ran, (std::vector<std::string>{"stays"}));
}

TEST_F(BackButtonPressTest, ARunningAdTakesTheKeyAndClosesWithoutItsReward) {
    AddSceneHandlers();
    int rewarded = 0;
    subs += AdsManager::OnRewardedVideoSuccess.Add([&] { ++rewarded; });
    ASSERT_TRUE(Engine().RunUntil([] { return AdsManager::IsRewardedAdReady(); }, 10, 0.1));
    Dialogs().GetConfirmDialog().SetText("سؤال").Show();
    AdsManager::ShowRewardedAd("free_golds");
    Engine().RunFor(1, 0.1);
    ASSERT_TRUE(ads->CurrentShow());

    Back();
    Engine().RunFor(0.5, 0.1);
    EXPECT_FALSE(ads->CurrentShow());
    EXPECT_TRUE(Confirm().IsShown()) << "the dialog under the ad is untouched";
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(rewarded, 0);
}

TEST_F(BackButtonPressTest, AListenerGoneWithItsObjectIsNeverCalledAndLeavesNoHandler) {
    auto& scene = Engine().CreateObject("SceneRoot");
    // Passing the object ties the handler to its life, so no connection has to be kept or cut by
    // hand.
    BackButtonPress::OnBackPress.Add([this] { ran.push_back("scene"); }, scene);
    Back();
    ASSERT_EQ(ran, (std::vector<std::string>{"scene"}));

    Engine().Destroy(scene);
    // The count is read after a frame has followed Destroy, so the handler must be gone by then,
    // not at the call itself.
    Engine().Step(0);
    EXPECT_EQ(BackButtonPress::OnBackPress.Count(), 0u);
    Back();
    EXPECT_EQ(ran, (std::vector<std::string>{"scene"}));
}

TEST_F(BackButtonPressTest, ASecondFrameDoesNotRaiseThePressTwice) {
    AddSceneHandlers();
    // The frame already brought one BackButtonPress; if each component raised the event, ran would
    // hold four entries instead of two.
    Engine().CreateObject("SecondFrame").AddComponent<BackButtonPress>();
    Engine().Step(0);
    Back();
    EXPECT_EQ(ran, (std::vector<std::string>{"scene 1", "scene 2"}));
}
