// The settings: mute switches that persist and act at once, the display-name change with
// its length rule and the backend's refusal of a taken name, the back key home.
#include "game/market/MarketFixture.h"
#include "game/shell/settingsSceneManager.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/DisplayText.h"
#include "modules/social/SocialFixture.h"
#include "network/Game.h"

namespace {

// Drives the settings scene through its switches, its name popup and its social buttons, and
// checks what is stored, shown and sent to the backend. Manager() looks up the scene's instance at
// each call, so it is used only once the settings have been entered. A name change runs in a fixed
// order: open the popup, type, press green, then pump frames until the reply has changed the local
// player's name. The social test starts its sandbox network before it enters the scene.
class Settings : public MarketFixture {
protected:
    settingsSceneManager& Manager() { return *settingsSceneManager::Instance(); }
    void Type(const std::string& name) { Manager().FullnameInput->SetValue(name); }
    AudioSourcesManager& Audio() { return *AudioSourcesManager::Instance; }
    // A tap on a switch, as the player makes it.
    void Flip(std::string_view name) {
        // Stops before the dereference below when the object or its toggle is absent; the assert
        // leaves only Flip, not the test.
        auto* o = Find(name);
        ASSERT_TRUE(o && o->GetComponent<engine::ui::Toggle>()) << "no switch " << name;
        o->GetComponent<engine::ui::Toggle>()->OnPointerClick();
        Engine().Step(0);
    }
};

TEST_F(Settings, MuteSwitchesAreStoredAndShownOnTheNextVisit) {
    Enter(SceneLoader::Settings);
    ASSERT_TRUE(settingsSceneManager::Instance());
    EXPECT_TRUE(Audio().SoundMuteStorage.IsPreviouslyStored()) << "stored false on the first visit";
    EXPECT_FALSE(Manager().MuteMusic->IsOn());
    Flip("MuteMusic");
    EXPECT_TRUE(Audio().IsMusicMuted());
    // Sound is flipped twice and music once, so the next visit must show one switch on and the
    // other off. Swapped or unsaved values would not give that pair.
    Flip("MuteSound");
    EXPECT_TRUE(Audio().IsSoundMuted());
    Flip("MuteSound");
    EXPECT_FALSE(Audio().IsSoundMuted());

    // Going through the main scene makes the second visit read the switches again instead of
    // looking at the ones just flipped.
    Enter(SceneLoader::Main);
    Enter(SceneLoader::Settings);
    EXPECT_TRUE(Manager().MuteMusic->IsOn());
    EXPECT_FALSE(Manager().MuteSound->IsOn());
    EXPECT_TRUE(PermanentObjects::Instance->Footer->Home->IsShown());
    Back();
    EXPECT_EQ(Scene(), SceneLoader::Main);
}

TEST_F(Settings, ANameIsSentFromSixCharactersAndShownEverywhere) {
    Enter(SceneLoader::Settings);
    EXPECT_EQ(TextOf("FullnameText"), NetworkHandler::Game::player().DisplayName);
    Press("ShowChangeNamePopup");
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Title(Confirm()), "تغيير الاسم");
    EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines("أدخل الاسم الذي تريد", 25));
    // While the popup is open, the input field sits inside the confirm dialog's own container.
    EXPECT_EQ(Manager().FullnameInput->Owner().Parent(), Confirm().Children.Get());

    // Five letters take 10 bytes in UTF-8, so a length rule that counted bytes would let this name
    // through.
    Type("سلمان");  // 5 letters
    PressGreen();
    // No pumping comes before this check: the short name is refused on the spot, without waiting
    // for a reply.
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines("يجب أن يحوي الاسم على 6 محارف على الأقل", 25));
    Info().Hide();

    Press("ShowChangeNamePopup");
    // Exactly six letters, the shortest name accepted.
    Type("سلمانة");
    PressGreen();
    ASSERT_TRUE(Pump([&] { return NetworkHandler::Game::player().DisplayName == "سلمانة"; }));
    EXPECT_EQ(TextOf("FullnameText"), "سلمانة");
    EXPECT_EQ(PermanentObjects::Instance->Header->Profile->Name->Logical(), "سلمانة");
}

TEST_F(Settings, ANameSentAgainAfterALostLineSaysSoUntilItIsSaved) {
    NetworkHandler::Game::player().DisplayName.clear();
    Enter(SceneLoader::Settings);
    // Changed after the scene is entered, so it is the name request that meets the dead address.
    ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL("http://127.0.0.1:1/api/"));  // nobody listens there
    Press("ShowChangeNamePopup");
    ASSERT_TRUE(Confirm().IsShown());
    Type("ريحانة الشام");
    PressGreen();
    EXPECT_FALSE(Confirm().IsShown());
    ASSERT_TRUE(Pump([&] { return TextOf("FullnameText") == PermanentObjects::RetryingCaption; }, 200, 0.05));
    ASSERT_TRUE(backend.PointClient());  // the line is back
    // Nothing is pressed after the line returns, so only a resend of the kept name can end this
    // wait.
    ASSERT_TRUE(Pump([&] { return NetworkHandler::Game::player().DisplayName == "ريحانة الشام"; }, 400, 0.05));
    EXPECT_EQ(TextOf("FullnameText"), "ريحانة الشام");
}

TEST_F(Settings, ATakenNameReopensThePopupWithTheTypedName) {
    // Another player takes the name first.
    Enter(SceneLoader::Settings);
    Press("ShowChangeNamePopup");
    Type("محجوز1");
    PressGreen();
    ASSERT_TRUE(Pump([&] { return NetworkHandler::Game::player().DisplayName == "محجوز1"; }));
    LoginAs("other-");
    // Emptied so that the last check of the test can fail only if the refused name is written
    // after this point.
    NetworkHandler::Game::player().DisplayName.clear();
    Enter(SceneLoader::Settings);
    Press("ShowChangeNamePopup");
    Type("محجوز1");
    PressGreen();
    // The name popup and the refusal use the same dialog, so being shown is not enough; the wait
    // also needs the refusal's text.
    ASSERT_TRUE(Pump([&] {
        return Confirm().IsShown() &&
               Body(Confirm()) == DisplayText::SplitIntoLines("اسم المستخدم الذي اخترته محجوز لشخص آخر", 25);
    }));
    EXPECT_EQ(Manager().FullnameInput->Value(), "محجوز1");
    EXPECT_NE(NetworkHandler::Game::player().DisplayName, "محجوز1");
}

TEST_F(Settings, TheSocialButtonFollowsTheLoginAndACancelOnlyLiftsTheVeil) {
    // A failed assert inside the helper would leave only the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(StartSandboxSocialNetwork());
    auto& dialogs = socialDialogs;
    Enter(SceneLoader::Settings);
    auto& loading = *PermanentObjects::Instance->Loading;

    // The account chooser is cancelled. The veil is up from the tap on (the loopback
    // backend may answer within the next frame already).
    ASSERT_TRUE(ButtonNamed("ConnectWithFacebook"));
    ButtonNamed("ConnectWithFacebook")->Click();
    EXPECT_TRUE(loading.ActiveSelf());
    Engine().Step(0);
    ASSERT_TRUE(Pump([&] { return !loading.ActiveSelf(); }));
    EXPECT_TRUE(Find("ConnectWithFacebook"));
    EXPECT_FALSE(Find("DisconnectFromFacebook"));
    EXPECT_FALSE(Info().IsShown());

    // Queues one account for the next login to take, so the same button now succeeds.
    dialogs->loginAnswers.push_back(Tovaro::Social::testing::NewAccount("سارة", {"public_profile", "user_friends"}));
    Press("ConnectWithFacebook");
    ASSERT_TRUE(Pump([&] { return Info().IsShown(); }));
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines("تم تسجيل الدخول بنجاح إلى الفيسبوك", 25));
    EXPECT_FALSE(Find("ConnectWithFacebook"));
    // Closes the login message first; left open, it would satisfy the wait for the logout message
    // at once.
    Info().Button->Click();
    Engine().Step(0);

    Press("DisconnectFromFacebook");
    ASSERT_TRUE(Pump([&] { return Info().IsShown(); }));
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines("تم تسجيل الخروج بنجاح من الفيسبوك", 25));
    EXPECT_TRUE(Find("ConnectWithFacebook"));
    EXPECT_FALSE(Find("DisconnectFromFacebook"));
}

}  // namespace
