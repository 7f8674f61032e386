// Start-up from the splash scene to the main scene against the reference backend: the
// ten steps, the bar's pace, the first-run status load, the settings retries with the
// retry-or-quit question, and the social-network login that follows a backend login.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Bar.h"
#include "engine/ui/Button.h"
#include "engine/Scene.h"
#include "game/ui/DialogConfirmUI.h"
#include "game/ui/DialogsUI.h"
#include "modules/storage/BoolStorageItem.h"
#include "modules/storage/IntStorageItem.h"
#include "game/shell/StartupFixture.h"

using Tovaro::BaaS::API;

namespace {

class StartupTest : public StartupFixture {};

TEST_F(StartupTest, FreshDeviceGoesThroughTheTenStepsToTheMainScene) {
    auto loads = Requests("sync/load.php");
    auto settings = Requests("global/settings.php");
    // Steps complete while no game time passes; the bar's target only ever rises, in tenths.
    std::vector<float> targets;
    ASSERT_TRUE(Pump([&] {
        if (auto* intro = Intro(); intro && (targets.empty() || targets.back() != intro->realProgress))
            targets.push_back(intro->realProgress);
        return AllStepsDone();
    })) << Missing();
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.back(), 100);
    for (float t : targets) {
        const bool floorOrTenth = t == 0 || t == IntroSceneManager::MinimumShownProgress || static_cast<int>(t) % 10 == 0;
        EXPECT_TRUE(floorOrTenth) << t;
    }
    EXPECT_TRUE(std::is_sorted(targets.begin(), targets.end()));
    std::vector<std::string> order;
    for (auto& [name, done] : Intro()->progressSteps) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"settings", "login", "load", "permanent_background", "permanent_objects",
                                               "permanent_dialogs", "inventory", "iap", "ads", "first_run_load"}));

    // Everything is ready, yet the intro stays until the bar has visibly filled at 45 % a
    // second: a second of frames gets it to 45, not further.
    EXPECT_EQ(engine->ActiveSceneName(), "intro");
    auto* bar = Intro()->progressSlider.Get();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Value(), 0);
    engine->RunFor(1.0, 0.05);
    EXPECT_NEAR(bar->Value(), 45, 0.5);
    EXPECT_EQ(engine->ActiveSceneName(), "intro");
    engine->RunFor(1.1, 0.05);
    EXPECT_EQ(engine->ActiveSceneName(), "intro") << "100 % takes 2.2 s";
    engine->RunFor(0.2, 0.05);
    engine->Step(0);
    EXPECT_EQ(engine->ActiveSceneName(), "main");

    // The intro is gone; the driver, the game state and the persistent groups stay.
    EXPECT_EQ(engine->Scenes().FindScene("intro"), nullptr);
    EXPECT_FALSE(IntroSceneManager::Instance);
    ASSERT_TRUE(GameInitializer::Instance);
    EXPECT_TRUE(GameInitializer::Instance->Owner().GetScene().IsPersistent());
    ASSERT_TRUE(GameManagerScript::Instance);
    ASSERT_TRUE(PermanentObjects::Instance);
    EXPECT_TRUE(DialogsUI::Instance);
    EXPECT_TRUE(engine->KeepScreenAwake());
    EXPECT_TRUE(engine->RunInBackground());

    // The device logged in; its multiplayer identity is set; a first run asked the server
    // for a saved status (a new player has none) and remembered that it has run.
    EXPECT_TRUE(GameInitializer::Instance->LoginStarted);
    EXPECT_GT(NetworkHandler::Game::player().Id, 0);
    EXPECT_EQ(GameInitializer::Instance->PlayerId_WithCustomId, NetworkHandler::Game::player().Id);
    EXPECT_EQ(loads->calls, 1);
    EXPECT_EQ(settings->calls, 1) << "the settings came at the first try";
    EXPECT_TRUE(Tovaro::Storage::BoolStorageItem::Get("had_run"));
    EXPECT_FALSE(LoadingShown());
}

TEST_F(StartupTest, ALaterRunLoadsNoStatus) {
    auto loads = Requests("sync/load.php");
    StartUp();
    ASSERT_EQ(loads->calls, 1);
    Relaunch();
    StartUp();
    Settle();
    EXPECT_EQ(loads->calls, 1);
    EXPECT_TRUE(OnMain());
}

TEST_F(StartupTest, TheWatchdogNamesTheStepsStillOpenAfterFifteenSeconds) {
    // Without a backend nothing past the local steps completes.
    Relaunch();
    ASSERT_TRUE(API::SetBaseURL("http://127.0.0.1:1/api/"));
    ASSERT_TRUE(Pump([&] { return GameInitializer::Instance && GameInitializer::Instance->globalSettingsTrials >= 1; }));
    engine->RunFor(14.5, 0.5);
    EXPECT_EQ(Count("settings is not done"), 0);
    engine->RunFor(1.0, 0.5);
    for (const char* step : {"settings", "login", "load", "permanent_objects", "inventory", "iap", "first_run_load"})
        EXPECT_EQ(Count(std::string(step) + " is not done"), 1) << step;
    for (const char* step : {"ads", "permanent_dialogs", "permanent_background"})
        EXPECT_EQ(Count(std::string(step) + " is not done"), 0) << step;
    engine->RunFor(20, 0.5);
    EXPECT_EQ(Count("settings is not done"), 1) << "reported once";
    EXPECT_EQ(engine->ActiveSceneName(), "intro");
}

struct SettingsFailure {
    const char* name;
    std::string (*url)();
    const char* title;
};

class SettingsFailureTest : public StartupFixture, public ::testing::WithParamInterface<SettingsFailure> {};

// Each series of failures gets one silent retry a second later, then the question;
// "try again" starts a new series.
TEST_P(SettingsFailureTest, OneSilentRetryThenTheRetryOrQuitQuestion) {
    Relaunch();
    ASSERT_TRUE(API::SetBaseURL(GetParam().url()));
    // The failures of a series, as the driver counts them.
    auto failures = [&] { return GameInitializer::Instance ? GameInitializer::Instance->globalSettingsTrials : -1; };
    auto confirmShown = [&] {
        auto* dialogs = DialogsUI::Instance.Get();
        return dialogs && dialogs->Confirm && dialogs->Confirm->IsShown();
    };

    for (int series = 0; series < 3; ++series) {
        ASSERT_TRUE(Pump([&] { return failures() == 1; })) << "series " << series;
        EXPECT_TRUE(Intro()->retrying);
        engine->RunFor(0.9, 0.1);
        EXPECT_EQ(failures(), 1) << "the retry waits a second";
        EXPECT_FALSE(confirmShown());
        engine->RunFor(0.2, 0.1);
        ASSERT_TRUE(Pump([&] { return failures() == 2; }));
        ASSERT_TRUE(confirmShown());
        auto& confirm = *DialogsUI::Instance->Confirm;
        EXPECT_EQ(confirm.TitleText->Logical(), GetParam().title);
        EXPECT_FALSE(Intro()->retrying) << "the question replaces the line";
        if (series == 2) break;
        ASSERT_TRUE(confirm.GreenButton);
        confirm.GreenButton->Click();  // "أعد المحاولة"
        engine->Step(0);
        EXPECT_EQ(failures(), 0);
    }
    EXPECT_EQ(engine->ActiveSceneName(), "intro") << "start-up does not go on without settings";
    EXPECT_FALSE(Intro()->IsStepDone("settings"));

    // The red button leaves the game.
    DialogsUI::Instance->Confirm->RedButton->Click();
    engine->Step(0);
    EXPECT_TRUE(engine->QuitRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SettingsFailureTest,
    ::testing::Values(SettingsFailure{"Unreachable", [] { return std::string("http://127.0.0.1:1/api/"); },
                                      "فشل في الاتصال"},
                      SettingsFailure{"NoSuchService",
                                      [] { return StartupFixture::backend->BaseUrl() + "no-such-service/"; }, "خلل"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ASocialLoginOfTheDevicesOwnPlayerOnlyHidesTheLoadingIndicator) {
    StartUp();
    auto& initializer = *GameInitializer::Instance;
    const int own = initializer.PlayerId_WithCustomId;
    auto loads = Requests("sync/load.php");

    struct Case {
        const char* what;
        bool failed;
        int baseId;
        bool loads;
    };
    for (const Case& c : {Case{"own player", false, own, false}, Case{"failed login", true, own + 50, false},
                          Case{"another player", false, own + 1, true}}) {
        PermanentObjects::ShowLoading();
        ASSERT_TRUE(LoadingShown());
        Tovaro::BaaS::LoginResult result;
        result.isError = c.failed;
        result.Error = c.failed ? Tovaro::BaaS::Error::InvalidToken : Tovaro::BaaS::Error::Unkonw;
        result.PlayerID = std::to_string(c.baseId);
        result.BaseId = std::to_string(c.baseId);
        result.DisplayName = "Sami";
        const int before = loads->calls;
        initializer.OnFacebookLoginResult(result);
        if (c.loads) {
            EXPECT_TRUE(LoadingShown()) << "shown while the other player's status loads";
            // That player has no status on the server: the load ends, the indicator goes.
            EXPECT_TRUE(Pump([&] { return !LoadingShown(); })) << c.what;
        } else {
            EXPECT_FALSE(LoadingShown()) << c.what;
        }
        Settle();
        EXPECT_EQ(loads->calls - before, c.loads ? 1 : 0) << c.what;
    }
    EXPECT_EQ(loads->calls, 1);
    EXPECT_EQ(initializer.PlayerId_WithFacebook, own + 1);
}

class IntroProgressTest : public StartupFixture {
protected:
    // A bare intro controller with its bar, no driver.
    IntroSceneManager& Bare() {
        engine::EngineOptions o;
        o.manualClock = true;
        o.pollHttp = false;
        engine.reset();
        engine = std::make_unique<engine::Engine>(o);
        engine->Scenes().RegisterScene("bare", [this](engine::Scene& scene) {
            auto& o = scene.CreateObject("Intro");
            bar_ = &o.AddComponent<engine::ui::Bar>();
            auto& intro = o.AddComponent<IntroSceneManager>();
            intro.progressSlider = engine::Handle<engine::ui::Bar>(*bar_);
        });
        engine->Scenes().LoadScene("bare");
        engine->Step(0);
        return *IntroSceneManager::Instance;
    }
    engine::ui::Bar* bar_ = nullptr;
};

TEST_F(IntroProgressTest, TargetIsTheDoneShareInWholePercents) {
    auto& intro = Bare();
    struct Case {
        int steps;
        std::vector<float> targets;  // after each step done
    };
    for (const Case& c : {Case{10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}}, Case{3, {33, 66, 100}},
                          Case{7, {14, 28, 42, 57, 71, 85, 100}}}) {
        intro.progressSteps.clear();
        for (int i = 0; i < c.steps; ++i) intro.registerProgressStep("s" + std::to_string(i));
        for (int i = 0; i < c.steps; ++i) {
            intro.progressStepIsDone("s" + std::to_string(i));
            EXPECT_EQ(intro.realProgress, c.targets[static_cast<std::size_t>(i)]) << c.steps << " steps, " << i + 1;
        }
    }
    intro.progressStepIsDone("nothing");
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "IntroSceneManager: no start-up step named \"nothing\""), 1);

    bar_->SetValue(40);
    intro.progressSteps.clear();
    intro.drawProgress();
    EXPECT_EQ(bar_->Value(), 0) << "no steps: an empty bar";
}

TEST_F(IntroProgressTest, TheBarShowsALittleAndNeverJumps) {
    auto& intro = Bare();
    for (int i = 0; i < 10; ++i) intro.registerProgressStep("s" + std::to_string(i));
    engine->RunFor(1.0, 0.1);
    EXPECT_EQ(intro.realProgress, 3);
    EXPECT_NEAR(bar_->Value(), 3, 1e-4) << "the floor, reached and held";
    for (int i = 0; i < 10; ++i) intro.progressStepIsDone("s" + std::to_string(i));
    engine->Step(0.5);  // one long frame moves it by 22.5 at most
    EXPECT_NEAR(bar_->Value(), 25.5, 1e-3);
    EXPECT_FALSE(intro.isGoingToMain);
    engine->RunFor(2.0, 0.1);
    EXPECT_EQ(bar_->Value(), 100);
    EXPECT_TRUE(intro.isGoingToMain);
}

}  // namespace

namespace {

class SocialLogoutTest : public StartupFixture {};

// After a social logout the device's own player comes back: its status is loaded only
// when the social account was another player's.
TEST_F(SocialLogoutTest, TheDevicesOwnPlayerComesBack) {
    StartUp();
    auto& initializer = *GameInitializer::Instance;
    const int own = initializer.PlayerId_WithCustomId;
    ASSERT_GT(own, 0);
    auto loads = Requests("sync/load.php");
    auto saves = Requests("sync/save.php");
    for (const bool wasAnotherPlayer : {false, true}) {
        initializer.PlayerId_WithFacebook = wasAnotherPlayer ? own + 7 : own;
        NetworkHandler::Game::player().Id = own + 7;
        const int loadsBefore = loads->calls;
        const int savesBefore = saves->calls;
        Tovaro::Storage::IntStorageItem("gold").Set(30 + loadsBefore).Save();  // a change to send
        Tovaro::Social::SocialsManager::OnLogoutSuccess.Invoke(Tovaro::Social::PlatformType::Facebook);
        ASSERT_TRUE(Pump([&] { return NetworkHandler::Game::player().Id == own; })) << wasAnotherPlayer;
        EXPECT_EQ(NetworkHandler::Game::player().BaseId, own);
        EXPECT_EQ(initializer.PlayerId_WithCustomId, own);
        Settle();
        EXPECT_EQ(loads->calls - loadsBefore, wasAnotherPlayer ? 1 : 0);
        EXPECT_EQ(saves->calls - savesBefore, 1) << "the pending changes went first";
    }
}

}  // namespace

namespace {

// Start-up against a backend whose endpoints fail on demand: each path counts the
// requests it gets and answers the first `failing` of them with a storage failure. The
// real endpoints come back after each test.
class FlakyBackendTest : public StartupFixture {
protected:
    bool ConfirmShown() {
        auto* dialogs = DialogsUI::Instance.Get();
        return dialogs && dialogs->Confirm && dialogs->Confirm->IsShown();
    }
};

// A first run's status load: no status on the server is as good as one; any other error
// sends the load again a second later, as often as it takes.
TEST_F(FlakyBackendTest, MissingDataCompletesOtherErrorsRetryEverySecond) {
    Relaunch();
    ASSERT_TRUE(Pump([&] { return Intro() && Intro()->IsStepDone("login"); })) << Missing();
    ASSERT_TRUE(Pump([&] { return Intro()->IsStepDone("first_run_load"); }));
    auto& initializer = *GameInitializer::Instance;

    // As if the load had failed: the load sends itself again.
    auto loads = Requests("sync/load.php", 0);
    Tovaro::Storage::BoolStorageItem hadRun("had_run");
    hadRun.Remove();
    Intro()->registerProgressStep("first_run_load");
    for (int failure = 1; failure <= 2; ++failure) {
        initializer.OnFirstRunLoadError(Tovaro::BaaS::Error::InternetConnection);
        EXPECT_TRUE(Intro()->retrying);
        engine->RunFor(0.9, 0.1);
        EXPECT_EQ(loads->calls, failure - 1);
        engine->RunFor(0.2, 0.1);
        ASSERT_TRUE(Pump([&] { return loads->calls == failure; }));
        EXPECT_FALSE(Intro()->IsStepDone("first_run_load"));
    }
    initializer.OnFirstRunLoadError(Tovaro::BaaS::Error::MissingData);
    EXPECT_TRUE(Intro()->IsStepDone("first_run_load"));
    EXPECT_TRUE(Tovaro::Storage::BoolStorageItem::Get("had_run"));
    EXPECT_FALSE(Intro()->retrying);
}

// The first run's load and a save fail at the same time: each tries again on its own,
// and the load's success ends start-up whatever the save does.
TEST_F(FlakyBackendTest, AFailingSaveDoesNotTakeTheFirstRunLoadsRetry) {
    auto loads = Requests("sync/load.php", 2);
    auto saves = Requests("sync/save.php", 1000);
    ASSERT_TRUE(Pump([&] { return Intro() && Intro()->IsStepDone("login"); })) << Missing();
    Tovaro::Storage::IntStorageItem("gold").Set(77).Save();
    GameManagerScript::SaveStatusToServer();
    ASSERT_TRUE(Pump([&] { return loads->calls >= 1 && saves->calls >= 1; }));
    for (int i = 0; i < 40 && !Intro()->IsStepDone("first_run_load"); ++i) {
        engine->RunFor(0.5, 0.1);
        Pump([] { return false; }, 20);
    }
    EXPECT_TRUE(Intro()->IsStepDone("first_run_load")) << Missing();
    EXPECT_EQ(loads->calls, 3);
    EXPECT_TRUE(Tovaro::Storage::BoolStorageItem::Get("had_run"));
}

// A failing device login: one quiet try a second later with the "retrying" line, then
// the retry-or-quit question; "أعد المحاولة" logs in.
TEST_F(FlakyBackendTest, AFailingLoginTriesOnceMoreThenAsks) {
    auto logins = Requests("player/login_with_custom_id.php", 2);
    ASSERT_TRUE(Pump([&] { return logins->calls == 1 && Intro() && Intro()->retrying; }));
    engine->RunFor(0.9, 0.1);
    EXPECT_EQ(logins->calls, 1) << "the retry waits a second";
    EXPECT_FALSE(ConfirmShown());
    engine->RunFor(0.2, 0.1);
    ASSERT_TRUE(Pump([&] { return logins->calls == 2 && ConfirmShown(); }));
    auto& confirm = *DialogsUI::Instance->Confirm;
    EXPECT_EQ(confirm.TitleText->Logical(), "خلل");
    EXPECT_FALSE(Intro()->retrying);
    engine->RunFor(5, 0.5);
    EXPECT_EQ(logins->calls, 2) << "nothing more is sent while the player decides";
    EXPECT_FALSE(Intro()->IsStepDone("login"));

    confirm.GreenButton->Click();  // "أعد المحاولة"
    ASSERT_TRUE(Pump([&] { return Intro()->IsStepDone("login"); }));
    EXPECT_EQ(logins->calls, 3);
    EXPECT_EQ(GameInitializer::Instance->loginTrials, 0);
    StartUp();
}

TEST_F(FlakyBackendTest, TheQuitButtonOfAFailedLoginLeavesTheGame) {
    auto logins = Requests("player/login_with_custom_id.php", 1000);
    ASSERT_TRUE(Pump([&] { return logins->calls == 1 && Intro() && Intro()->retrying; }));
    engine->RunFor(1.1, 0.1);
    ASSERT_TRUE(Pump([&] { return ConfirmShown(); }));
    DialogsUI::Instance->Confirm->RedButton->Click();  // "الخروج"
    engine->Step(0);
    EXPECT_TRUE(engine->QuitRequested());
}

}  // namespace
