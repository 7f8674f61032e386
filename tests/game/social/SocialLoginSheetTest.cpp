// The social network's sheets in a headless front end on the manual clock, driven through
// the automation driver as a player would, over the sandbox social network of the
// reference backend running in this process.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/sdl/FrontEnd.h"
#include "game/social/SocialLoginSheet.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/Widgets.h"
#include "modules/TempProfile.h"
#include "modules/core/TovaroManager.h"
#include "modules/social/Facebook.h"
#include "modules/social/SocialsManager.h"
#include "engine/HttpAwait.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/social/SandboxSocialNetwork.h"
#include "server/sandbox/SandboxNetwork.h"
#include "support/Headless.h"
#include "support/LoopbackBackend.h"
#include "support/Png.h"

namespace {

using namespace Tovaro::Social;
using platform::Json;
namespace sdk = platform::social;

// What the game's own login handling does with the answer: the name into a label, the
// picture downloaded into an image.
class ProfileCaller : public engine::Component {
public:
    // Both handles are asked with Get() at each use, and a null answer just skips the update.
    engine::Handle<engine::ui::Text> Name;
    engine::Handle<engine::ui::Image> Picture;
    std::vector<std::string> failures;
    // Filled only by a download that ended with status 200, so a test can poll it to learn that
    // the picture has arrived.
    std::string pictureBytes;

protected:
    void Start() override {
        login_ = SocialsManager::OnLoginSuccess.Add([this](PlatformType, const SocialProfile& profile) {
            if (auto* n = Name.Get()) n->SetText(profile.DisplayName);
            // The name is set at once but the picture comes frames later, and a profile without an
            // avatar starts no download.
            if (profile.Avatar) StartTask(Download(*profile.Avatar));
        });
        failed_ = SocialsManager::OnGetFriendsFailed.Add(
            [this](PlatformType, const std::string& message) { failures.push_back(message); });
    }

private:
    // The url is taken by value because the coroutine outlives the login event; a reference into
    // the profile could dangle after the co_await.
    engine::Task<> Download(std::string url) {
        platform::HttpResponse r = co_await platform::HttpClient::Default().Download(url, std::chrono::seconds(10));
        // A failed download leaves pictureBytes empty, which the waiting test sees as a picture
        // that never came.
        if (!r.error.empty() || r.status != 200) co_return;
        pictureBytes = r.body;
        if (auto* image = Picture.Get())
            image->SetPicture(engine::ui::Picture::FromBytes(
                std::span<const std::byte>(reinterpret_cast<const std::byte*>(r.body.data()), r.body.size())));
    }
    // Kept as members so that the subscriptions, whose lambdas capture this, end with the
    // component.
    engine::ScopedConnection login_, failed_;
};

void BuildMain(engine::Scene& scene) {
    auto& root = scene.CreateObject("Main");
    Widgets::Layer(root, 0);
    auto& login = Widgets::Button(root, "FacebookLogin", "الدخول بفيسبوك");
    login.Owner().GetComponent<engine::ui::RectTransform>()->Place({0.5f, 0.5f}, {360, 84}, {0, 200});
    login.OnClick.Add([] { SocialsManager::Login(PlatformType::Facebook); }, login);
    auto& name = Widgets::Label(root, "PlayerName", "");
    name.Owner().GetComponent<engine::ui::RectTransform>()->Place({0.5f, 0.5f}, {400, 60}, {0, 80});
    auto& pictureObject = Widgets::Rect(root, "PlayerPicture");
    pictureObject.GetComponent<engine::ui::RectTransform>()->Place({0.5f, 0.5f}, {100, 100}, {0, -40});
    auto& caller = root.AddComponent<ProfileCaller>();
    caller.Name = engine::Handle<engine::ui::Text>(name);
    caller.Picture = engine::Handle<engine::ui::Image>(pictureObject.AddComponent<engine::ui::Image>());
}

using testsupport::PngSize;

// One backend serves the whole suite, while the front end, driver and network are made anew for
// each test. Accounts are therefore addressed by the id the store returned, not by name or
// position, since another test may have added its own.
class SocialSheetTest : public TempProfile {
protected:
    static inline testsupport::LoopbackBackend backend;

    static void SetUpTestSuite() { backend.Start("qilaa-social-sheet"); }
    static void TearDownTestSuite() { backend.Stop(); }

    std::unique_ptr<engine::sdl::FrontEnd> fe;
    std::unique_ptr<engine::automation::Driver> driver;
    std::shared_ptr<sdk::SandboxSocialNetwork> network;
    std::deque<std::string> answers;

    void SetUp() override {
        TempProfile::SetUp();
        ASSERT_TRUE(backend);
        // A fresh engine: the social layer starts uninitialised.
        ASSERT_TRUE(testsupport::OpenHeadless(fe, 1));
        auto& scenes = fe->GetEngine().Scenes();
        Tovaro::TovaroManager::RegisterTemplate(scenes);
        scenes.RegisterScene("main", BuildMain);
        // As start-up does it: the sheet is set up while the first scene load is pending.
        scenes.LoadScene("main");

        network = SocialLoginSheet::UseSandbox(scenes, backend->BaseUrl());
        // The sandbox sits beside the backend's own path: the last four characters of the base URL
        // give way to "sandbox/".
        ASSERT_EQ(network->Options().baseUrl, backend->BaseUrl().substr(0, backend->BaseUrl().size() - 4) + "sandbox/");
        // The first test relies on this size when it expects a picture of 100 by 100.
        Facebook::SetAvatarDimension(100);
        SocialsManager::Initialize();

        engine::automation::DriverHooks hooks;
        hooks.screenshot = [this](const std::filesystem::path& f) { return fe->SaveScreenshot(f).error; };
        // The driver hands its replies to this hook, and Run picks them up from the queue.
        hooks.reply = [this](const std::string& line) { answers.push_back(line); };
        driver = std::make_unique<engine::automation::Driver>(fe->GetEngine(), fe->Ui(), std::move(hooks));
        // The scene load is still pending here; these frames carry it through, so that the sheet
        // exists for the check below.
        for (int i = 0; i < 3; ++i) fe->Step(1.0 / 60);
        ASSERT_TRUE(SocialLoginSheet::Instance);
    }
    void TearDown() override {
        // The driver was built on references to the engine and the UI, so it has to go before the
        // front end.
        driver.reset();
        // Gives running requests up to 200 frames to finish while the engine their coroutines
        // belong to still exists.
        for (int i = 0; i < 200 && platform::HttpClient::Default().Running() > 0; ++i) Frame();
        // The social layer goes with the engine.
        fe.reset();
        sdk::SocialNetwork::SetCurrent(nullptr);
        TempProfile::TearDown();
    }

    // Game time moves by a fixed 1/60 s, but the backend answers in real time. Without the short
    // wait for network activity, a loop of 600 frames, ten seconds of game time, could be over
    // before a reply arrived.
    void Frame() {
        fe->Step(1.0 / 60);
        platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(2));
    }

    // One command and its answer; waits inside it run on game time, frame by frame.
    Json Run(const std::string& line) {
        // Drops what earlier commands left, so that the front of the queue belongs to this line.
        answers.clear();
        driver->Submit(line);
        // 2000 frames are about 33 seconds of game time, the limit for any wait inside a command.
        for (int i = 0; i < 2000 && answers.empty(); ++i) Frame();
        if (answers.empty()) {
            ADD_FAILURE() << "no answer to " << line;
            return Json::object();
        }
        auto reply = platform::ParseJson(answers.front());
        // A reply that does not parse becomes an empty object, so callers' value() lookups fall
        // back to their defaults. Tests pass the value they do not expect as the default, which
        // makes a missing answer fail.
        return reply ? *reply : Json::object();
    }
    // The ASSERT leaves only this helper, not the test that called it: the failure is recorded and
    // the test runs on to its next line.
    void Ok(const std::string& line) {
        const Json reply = Run(line);
        ASSERT_TRUE(reply.value("ok", false)) << line << " -> " << reply.dump();
    }
    // A missing reply also reads as not active, though Run has recorded a failure by then.
    bool Active(const std::string& name) { return Run("find " + name).value("ok", false); }

    // The backend runs in this process, so tests set up and inspect accounts directly in its
    // store, without a request.
    server::sandbox::SandboxStore& Sandbox() { return backend->GetSandbox()->Store(); }

    // Screenshots of the sheets for people to look at; kept in the temp folder.
    void Shot(const std::string& name) {
        Ok("screenshot " + (std::filesystem::temp_directory_path() / ("qilaa-social-" + name + ".png")).string());
    }
};

TEST_F(SocialSheetTest, APlayerCreatesAnAccountInTheLoginSheetAndTheProfileReachesTheGame) {
    auto nadia = Sandbox().CreateAccount("Nadia", 1);
    ASSERT_TRUE(nadia);
    Ok("tap FacebookLogin");
    Ok("wait-active SocialNewAccountName");
    EXPECT_TRUE(Active("SocialAccount_" + std::to_string(nadia->id))) << "existing accounts are offered";
    EXPECT_FALSE(Active("SocialSheetConfirm")) << "nothing to confirm before an account is chosen";
    Shot("accounts");
    // The sheet covers the game.
    EXPECT_NE(Run("tap FacebookLogin").value("error", "").find("covered"), std::string::npos);

    // An empty name is not taken.
    Ok("tap SocialCreateAccount");
    // The name field is still there, so the sheet has stayed on the account step.
    EXPECT_TRUE(Active("SocialNewAccountName"));
    Ok("tap SocialNewAccountName");
    Ok("type SocialNewAccountName \"يوسف\"");
    Ok("tap SocialCreateAccount");
    Ok("wait-active SocialPermission_user_friends");
    EXPECT_FALSE(Active("SocialNewAccountName"));
    EXPECT_EQ(Run("get SocialPermission_public_profile isOn").value("value", false), true);
    Shot("permissions");
    // Confirmed without touching a toggle, so the permissions granted below are the ones the sheet
    // had switched on.
    Ok("tap SocialSheetConfirm");

    Ok("wait-text PlayerName \"يوسف\"");
    EXPECT_FALSE(Active("SocialSheetVeil"));
    auto* profile = fe->GetEngine().Scenes().FindComponent<ProfileCaller>();
    ASSERT_TRUE(profile);
    // The name does not wait for the picture, so the download needs a wait of its own.
    for (int i = 0; i < 600 && profile->pictureBytes.empty(); ++i) Frame();
    EXPECT_EQ(PngSize(profile->pictureBytes), std::make_pair(100, 100));
    Shot("logged-in");

    // The network knows the new account with both permissions.
    auto token = network->CurrentAccessToken();
    ASSERT_TRUE(token);
    // The token carries the store's numeric account id as decimal text.
    auto account = Sandbox().FindAccount(std::stoll(token->userId));
    // Two checks, because the lookup's result wraps the account: the first is for the lookup, the
    // second for an account having been found.
    ASSERT_TRUE(account && *account);
    EXPECT_EQ((*account)->name, "يوسف");
    EXPECT_TRUE(*Sandbox().HasPermission((*account)->id, "public_profile"));
    EXPECT_TRUE(*Sandbox().HasPermission((*account)->id, "user_friends"));

    // Sharing what the screen shows asks once for publishing, on the same sheet.
    SocialLoginSheet::ShareScreenFrom(fe->GetRenderer().GetDisplay());
    // The login granted no publish_actions, so the sheet must come up before anything is uploaded.
    // The screen source has to be set by now, as it supplies the picture.
    SocialsManager::ShareScreenshot(PlatformType::Facebook);
    Ok("wait-active SocialPermission_publish_actions");
    Ok("tap SocialSheetConfirm");
    // The upload ends some frames after the tap, so the store is polled until the photo shows up.
    for (int i = 0; i < 600 && *Sandbox().CountPhotos((*account)->id) == 0; ++i) Frame();
    EXPECT_EQ(*Sandbox().CountPhotos((*account)->id), 1);
}

// Login succeeds with user_friends switched off, and the friends request then has to ask for it.
// Cancelling that second question must reach the game as a failure and close the sheet.
TEST_F(SocialSheetTest, ARefusedPermissionIsAskedForAgainOnTheSheetOfTheLoggedInPlayer) {
    auto nadia = Sandbox().CreateAccount("نادية", 1);
    ASSERT_TRUE(nadia);
    const std::string row = "SocialAccount_" + std::to_string(nadia->id);
    Ok("tap FacebookLogin");
    Ok("wait-active " + row);
    Ok("tap " + row);
    Ok("wait-active SocialPermission_user_friends");
    // The toggle starts switched on, so one tap refuses the permission.
    Ok("tap SocialPermission_user_friends");
    EXPECT_EQ(Run("get SocialPermission_user_friends isOn").value("value", true), false);
    Ok("tap SocialSheetConfirm");
    Ok("wait-text PlayerName \"نادية\"");
    EXPECT_FALSE(*Sandbox().HasPermission(nadia->id, "user_friends"));

    // The friends list needs it: the sheet asks only for it, for the player logged in.
    SocialsManager::GetFriends(PlatformType::Facebook);
    Ok("wait-active SocialPermission_user_friends");
    EXPECT_FALSE(Active("SocialNewAccountName"));
    EXPECT_FALSE(Active("SocialPermission_public_profile"));
    Shot("ask-again");
    Ok("tap SocialSheetCancel");
    auto* profile = fe->GetEngine().Scenes().FindComponent<ProfileCaller>();
    ASSERT_TRUE(profile);
    for (int i = 0; i < 600 && profile->failures.empty(); ++i) Frame();
    // The message is compared word for word, and the list must hold it exactly once.
    EXPECT_EQ(profile->failures, std::vector<std::string>{"User has not granter the permissions"});
    EXPECT_FALSE(Active("SocialSheetVeil"));
}

// Calls the sheet directly instead of going through the network. The callbacks append to one list,
// so its order shows who was answered first and its length shows that nobody was answered twice.
TEST_F(SocialSheetTest, EachDialogIsAnsweredOnceAndANewerOneCancelsTheOpenOne) {
    auto* sheet = SocialLoginSheet::Instance.Get();
    ASSERT_TRUE(sheet);
    std::vector<std::string> heard;
    sdk::AppRequestDialog request;
    request.message = "تحداني";
    request.friends = {{"7", "سلمى", ""}, {"8", "Karim", ""}};
    request.preselected = {"8"};
    sheet->ShowAppRequest(request, [&](sdk::AppRequestAnswer a) {
        heard.push_back(a.cancelled ? "request cancelled" : "request to " + std::to_string(a.recipients.size()));
    });
    fe->Step(1.0 / 60);
    // Only friend 8 is preselected. Each lookup defaults to the wrong value, so a missing toggle
    // fails as well.
    EXPECT_EQ(Run("get SocialFriend_8 isOn").value("value", false), true);
    EXPECT_EQ(Run("get SocialFriend_7 isOn").value("value", true), false);
    Shot("app-request");

    // A share opened over it: the request hears a cancel at once.
    sheet->ShowFeed(sdk::FeedDialog{{"", "https://qilaa.example/", "قلعة", "", "العب معي", "", ""}},
                    [&](sdk::FeedAnswer a) { heard.push_back(a.cancelled ? "feed cancelled" : "feed shared"); });
    fe->Step(1.0 / 60);
    EXPECT_FALSE(Active("SocialFriend_8"));
    Ok("tap SocialSheetConfirm");
    EXPECT_FALSE(Run("tap SocialSheetCancel").value("ok", true)) << "the sheet is closed";
    // The confirm tap answered the share alone; a second answer to the replaced request would make
    // the list longer.
    EXPECT_EQ(heard, (std::vector<std::string>{"request cancelled", "feed shared"}));

    sheet->ShowAppRequest(request, [&](sdk::AppRequestAnswer a) {
        heard.push_back(a.cancelled ? "request cancelled" : "request to " + std::to_string(a.recipients.size()));
    });
    fe->Step(1.0 / 60);
    Ok("tap SocialFriend_7");
    Ok("tap SocialSheetConfirm");
    // Friend 8 comes from the preselection and friend 7 from the tap, which makes two.
    EXPECT_EQ(heard.back(), "request to 2");

    // The back key cancels an open sheet, and only then takes the press.
    EXPECT_FALSE(SocialLoginSheet::HandleBackPress());
    sheet->ShowFeed(sdk::FeedDialog{}, [&](sdk::FeedAnswer a) { heard.push_back(a.cancelled ? "feed cancelled" : "feed shared"); });
    int sceneHandler = 0;
    auto back = BackButtonPress::OnBackPress.Add([&] { ++sceneHandler; });
    // No frame is stepped before the checks, so the cancel and the closing must happen within this
    // call.
    BackButtonPress::HandleBackPress();  // the device's key, as the player presses it
    EXPECT_EQ(heard.back(), "feed cancelled");
    EXPECT_FALSE(sheet->IsShown());
    EXPECT_EQ(sceneHandler, 0) << "the sheet takes the press; the scene behind does not hear it";
    // The handler captures a local counter by reference and must not stay connected after the
    // test.
    back.Disconnect();

    // A sheet that goes away answers its open dialog; later dialogs are cancelled at once.
    sheet->ShowFeed(sdk::FeedDialog{}, [&](sdk::FeedAnswer a) { heard.push_back(a.cancelled ? "feed cancelled" : "feed shared"); });
    // Cleared while the dialog is open, so the next entry can only come from the sheet going away.
    heard.clear();
    sheet->Owner().Destroy();
    // Destruction needs this step to go through. The sheet pointer must not be used from here on.
    fe->Step(1.0 / 60);
    EXPECT_EQ(heard, std::vector<std::string>{"feed cancelled"});
    EXPECT_FALSE(SocialLoginSheet::Instance);
    // The hook is reached without an instance and has to answer within the call, as no frame
    // follows.
    SocialLoginSheet::Hook()->ShowFeed(sdk::FeedDialog{}, [&](sdk::FeedAnswer a) { heard.push_back(a.cancelled ? "feed cancelled" : "feed shared"); });
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
