// The social facade over the sandbox SDK and the backend's sandbox social network: login
// with its profile, the connected flag, permissions asked for again, the friends limit,
// dialogs and screenshot uploads; and what the facade refuses before it is set up.
#include <algorithm>

#include "SocialFixture.h"
#include "support/Png.h"

namespace Tovaro::Social::testing {
namespace {

using platform::Log;
using platform::LogLevel;

using testsupport::PngSize;

TEST_F(SocialTest, EveryOperationIsRefusedBeforeInitializeAndForAPlatformWithoutImplementation) {
    // Both overloads of AppRequest and ShareScreenshot are listed, so each entry point has to do
    // its own refusing. The last two return a value, so they also check that a refusal gives false
    // or null.
    const std::vector<std::function<void(PlatformType)>> operations = {
        [](PlatformType t) { SocialsManager::Login(t); },
        [](PlatformType t) { SocialsManager::Logout(t); },
        [](PlatformType t) { SocialsManager::GetFriends(t); },
        [](PlatformType t) { SocialsManager::Invite(t, "تعال", "دعوة"); },
        [](PlatformType t) { SocialsManager::AppRequest(t, "تحدٍّ", "تحدي"); },
        [](PlatformType t) { SocialsManager::AppRequest(t, "تحدٍّ", {"5"}, "تحدي"); },
        [](PlatformType t) { SocialsManager::ShareStory(t, "https://qilaa.example/", "قلعة", "", "", ""); },
        [](PlatformType t) { SocialsManager::ShareScreenshot(t); },
        [](PlatformType t) { SocialsManager::ShareScreenshot(t, 0, 0, 10, 10); },
        [](PlatformType t) { EXPECT_FALSE(SocialsManager::IsLoggedIn(t)); },
        [](PlatformType t) { EXPECT_EQ(SocialsManager::GetConnectStorageItem(t), nullptr); },
    };
    auto expectRefused = [&](PlatformType type, const std::string& error) {
        for (std::size_t i = 0; i < operations.size(); ++i) {
            // A fresh collector for each operation makes the comparison mean exactly one error
            // line per call, neither none nor two.
            LogLines errors(LogLevel::Error);
            operations[i](type);
            EXPECT_EQ(errors.lines, std::vector<std::string>{error}) << "operation " << i;
        }
        // The condition never holds, so this simply runs ten frames and ignores the result. An
        // event queued for a later frame would show up in that time.
        Pump([] { return false; }, 10);
        EXPECT_EQ(events.seen, std::vector<std::string>{}) << "no event may follow a refused call";
    };

    expectRefused(PlatformType::Facebook, "You must call SocialsManager.Initialize() at first");
    // Before initialisation the missing setup is reported even for a platform that has no
    // implementation, so that check has to come first; the platform's own message appears only
    // after Start.
    expectRefused(PlatformType::GPlus, "You must call SocialsManager.Initialize() at first");
    EXPECT_TRUE(dialogs->logins.empty());

    Start();
    // Starting records PlatformInit, which would break the expectation of an empty event list.
    events.seen.clear();
    expectRefused(PlatformType::GPlus, "GPlus is not added to social platforms");
    EXPECT_TRUE(dialogs->logins.empty());
}

TEST_F(SocialTest, ACancelledLoginIsReportedAsCancelledAndLeavesTheFlagFalse) {
    // A flag left true from an earlier run must not survive a cancelled login.
    Storage::BoolStorageItem("facebook.connected").Set(true).Save();
    // The flag was saved before this call, so initialisation meets it just as an earlier run would
    // have left it.
    Start();
    dialogs->loginAnswers.push_back([](const sdk::LoginDialog&) { return sdk::LoginAnswer::Cancel(); });
    SocialsManager::Login(PlatformType::Facebook);
    ASSERT_TRUE(Pump([&] { return events.Has("LoginCancelled"); }));
    // The whole list is compared, which also shows that a cancelled login does not raise
    // LoginFailed.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"PlatformInit Facebook", "LoginStarted Facebook",
                                                      "LoginCancelled Facebook"}));
    ASSERT_EQ(dialogs->logins.size(), 1u);
    EXPECT_EQ(dialogs->logins[0].permissions, (std::vector<std::string>{"public_profile", "user_friends"}));
    // Login asks for reading permissions only; the publishing dialog appears later, when a share
    // needs it.
    EXPECT_FALSE(dialogs->logins[0].publish);
    EXPECT_FALSE(Connected());
    EXPECT_FALSE(SocialsManager::IsLoggedIn(PlatformType::Facebook));
    // The flag stays on the device: it is not part of the cloud save.
    EXPECT_FALSE(SocialsManager::GetConnectStorageItem(PlatformType::Facebook)->PushToStack);
}

TEST_F(SocialTest, LoginCarriesTheProfileWithAPictureOfTheAskedSizeAndLastsAcrossRuns) {
    // Set before the login because the size goes into the avatar address. The 0 that follows must
    // leave 100 in force, which the size of the downloaded picture confirms.
    Facebook::SetAvatarDimension(100);
    Facebook::SetAvatarDimension(0);  // ignored
    Start();
    EXPECT_FALSE(SocialsManager::IsLoggedIn(PlatformType::Facebook));
    LogInAs("ليلى");
    EXPECT_EQ(events.profile.DisplayName, "ليلى");
    EXPECT_EQ(events.profile.ProfileId, Facebook::FacebookUserId());
    auto account = Sandbox().FindAccount(MyId());
    // Two layers are checked: the lookup itself has to succeed, and it has to have found an
    // account.
    ASSERT_TRUE(account && *account);
    EXPECT_EQ((*account)->name, "ليلى");
    EXPECT_TRUE(Connected());

    // The avatar address serves the account's picture at the asked size.
    ASSERT_TRUE(events.profile.Avatar);
    auto picture = platform::HttpClient::Default().Download(*events.profile.Avatar, std::chrono::seconds(10));
    // The download finishes while frames run, so it is waited for like an event.
    ASSERT_TRUE(Pump([&] { return picture->Done(); }));
    EXPECT_EQ(picture->Response().status, 200);
    EXPECT_EQ(PngSize(picture->Response().body), std::make_pair(100, 100));

    // The next run finds the login once the SDK has initialised, without a dialog.
    const std::string id = Facebook::FacebookUserId();
    EndRun();
    Restart();
    network = NewNetwork();
    sdk::SocialNetwork::SetCurrent(network);
    // The old connections belong to the events of the run that just ended. They are dropped, and
    // Listen then subscribes to those of the new run.
    events.connections.clear();
    // Without this the PlatformInit of the first run would satisfy the wait below at once, before
    // the new SDK is ready.
    events.seen.clear();
    events.Listen();
    SocialsManager::Initialize();
    EXPECT_FALSE(SocialsManager::IsLoggedIn(PlatformType::Facebook)) << "not before the SDK is initialised";
    ASSERT_TRUE(Pump([&] { return events.Has("PlatformInit"); }));
    EXPECT_TRUE(SocialsManager::IsLoggedIn(PlatformType::Facebook));
    EXPECT_TRUE(Connected());
    ASSERT_EQ(network->CurrentAccessToken()->userId, id);

    // Logging out ends the login here and at the network.
    SocialsManager::Logout(PlatformType::Facebook);
    // The flag drops inside the call, while the event follows in a later frame, so listeners
    // already find it false.
    EXPECT_FALSE(Connected());
    EXPECT_FALSE(events.Has("LogoutSuccess")) << "reported at the end of the frame, not inside the call";
    ASSERT_TRUE(Pump([&] { return events.Has("LogoutSuccess"); }));
    EXPECT_FALSE(SocialsManager::IsLoggedIn(PlatformType::Facebook));
    // With the session file gone, a further run has no login to restore.
    EXPECT_FALSE(std::filesystem::exists(Dir() / "social-session.json"));
    // The count is still one: the second run restored its login without showing a dialog.
    EXPECT_EQ(dialogs->logins.size(), 1u);
}

// The facade's state is the run's: a second engine (a fresh run) starts uninitialised, with
// no platform, listener, user id or screen reader, and the first run's state is whole again
// when it goes.
TEST_F(SocialTest, EachRunStartsUninitialisedWithNoListeners) {
    // Chosen to differ from the default of 90, so a setting leaking into the second run would be
    // noticed.
    Facebook::SetAvatarDimension(100);
    // The reader never delivers a picture; it only has to be set, so that the second run can be
    // seen to start without one.
    SocialsManager::ScreenReader() = [] { return std::optional<ScreenImage>(); };
    Start();
    LogInAs("سلمى");
    {
        // While this engine lives, the facade's static calls answer for it and not for the
        // fixture's engine. Leaving the block destroys it and brings the first run's state back.
        engine::Engine next{ManualClock()};
        EXPECT_FALSE(SocialsManager::IsInitialized());
        EXPECT_TRUE(SocialsManager::Platforms().empty());
        EXPECT_EQ(Facebook::Instance(), nullptr);
        EXPECT_TRUE(Facebook::FacebookUserId().empty());
        EXPECT_EQ(Facebook::AvatarDimension(), 90);
        EXPECT_FALSE(SocialsManager::ScreenReader());
        EXPECT_FALSE(SocialsManager::OnLoginSuccess.HasHandlers());
        LogLines errors(LogLevel::Error);
        SocialsManager::Login(PlatformType::Facebook);
        EXPECT_EQ(errors.lines, std::vector<std::string>{"You must call SocialsManager.Initialize() at first"});
    }
    EXPECT_TRUE(SocialsManager::IsInitialized());
    ASSERT_NE(Facebook::Instance(), nullptr);
    // The platform is reachable in two ways, and both must give the same object again after the
    // inner run has ended.
    EXPECT_EQ(Facebook::Instance(), SocialsManager::GetPlatform(PlatformType::Facebook));
    EXPECT_EQ(events.profile.ProfileId, Facebook::FacebookUserId());
    EXPECT_EQ(Facebook::AvatarDimension(), 100);
    EXPECT_TRUE(SocialsManager::OnLoginSuccess.HasHandlers());
}

TEST_F(SocialTest, ALoginWhoseProfileCannotBeFetchedIsAFailedLogin) {
    Start();
    // The token runs out between the login and the profile request.
    LogLines warnings(LogLevel::Warning);
    // The log line serves as a trigger: it is written after the login has succeeded and before the
    // profile is fetched. Moving the server clock by 61 days, 5,270,400 seconds, at that moment
    // makes the new token expired for the very next request.
    const auto sink = Log::AddSink([](LogLevel, std::string_view line) {
        if (line.rfind("OnLoginSuccess Facebook", 0) == 0) serverClockAhead = 61LL * 24 * 3600;
    });
    dialogs->loginAnswers.push_back(NewAccount("سارة", {"public_profile", "user_friends"}));
    SocialsManager::Login(PlatformType::Facebook);
    const bool answered = Pump([&] { return events.Has("LoginFailed") || events.Has("LoginSuccess"); });
    // Removed before the assertion, because a failing one leaves the test at once and the sink
    // would go on moving the clock in later tests.
    Log::RemoveSink(sink);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(warnings.Has("OnLoginSuccess Facebook"));
    EXPECT_FALSE(events.Has("LoginSuccess"));
    EXPECT_TRUE(events.Has("LoginFailed Facebook: Invalid OAuth access token.")) << ::testing::PrintToString(events.seen);
    EXPECT_FALSE(Connected());
    // The network forgot the dead login: the next attempt asks again.
    EXPECT_FALSE(SocialsManager::IsLoggedIn(PlatformType::Facebook));
}

TEST_F(SocialTest, FriendsAskForTheMissingPermissionAndFailWhenItIsRefused) {
    Start();
    // Only the public profile is granted, so the friends request finds its permission missing.
    LogInAs("عمر", {"public_profile"});
    const std::int64_t me = MyId();
    const std::int64_t huda = CreateAccount("هدى");
    const std::int64_t ali = CreateAccount("Ali");
    ASSERT_TRUE(Sandbox().AddFriendship(me, huda));
    ASSERT_TRUE(Sandbox().AddFriendship(me, ali));

    LogLines infos(LogLevel::Info);
    dialogs->loginAnswers.push_back(RefuseAll());
    SocialsManager::GetFriends(PlatformType::Facebook);
    ASSERT_TRUE(Pump([&] { return events.Has("GetFriends"); }));
    EXPECT_TRUE(events.Has("GetFriendsFailed Facebook: User has not granter the permissions"))
        << ::testing::PrintToString(events.seen);
    EXPECT_TRUE(infos.Has("Permission `user_friends` is missing"));
    // One dialog for the login and one for the missing permission.
    ASSERT_EQ(dialogs->logins.size(), 2u);
    // This refers into the list of recorded dialogs. Another dialog may move that list's storage,
    // so it must not be used after the next request below.
    const auto& asked = dialogs->logins[1];
    EXPECT_EQ(asked.permissions, std::vector<std::string>{"user_friends"});
    ASSERT_TRUE(asked.current) << "asked of the logged-in user, not a new login";
    EXPECT_EQ(asked.current->id, Facebook::FacebookUserId());
    EXPECT_TRUE(SocialsManager::IsLoggedIn(PlatformType::Facebook)) << "refusing keeps the login";

    // Asked again and granted, the list comes.
    dialogs->loginAnswers.push_back(GrantAll());
    SocialsManager::GetFriends(PlatformType::Facebook);
    // Waits for the success by its full name: the earlier GetFriendsFailed is still in the list,
    // and the shorter prefix would match it immediately.
    ASSERT_TRUE(Pump([&] { return events.Has("GetFriendsSuccess"); }));
    ASSERT_EQ(events.friends.size(), 2u);
    // The friends come in the order in which the friendships were added.
    EXPECT_EQ(events.friends[0].DisplayName, "هدى");
    EXPECT_EQ(events.friends[0].ProfileId, std::to_string(huda));
    EXPECT_EQ(events.friends[1].DisplayName, "Ali");
    ASSERT_TRUE(events.friends[1].Avatar);
    // Each friend has an avatar address of their own, recognised by the account id inside it.
    EXPECT_NE(events.friends[1].Avatar->find(std::to_string(ali)), std::string::npos);

    // Once granted, no dialog.
    events.seen.clear();
    SocialsManager::GetFriends(PlatformType::Facebook);
    ASSERT_TRUE(Pump([&] { return events.Has("GetFriendsSuccess"); }));
    // Login, refusal and grant make three dialogs; the last request added none.
    EXPECT_EQ(dialogs->logins.size(), 3u);
}

TEST_F(SocialTest, APlayerWithMoreThan250FriendsGetsTheFirst250) {
    Start();
    LogInAs("Popular");
    const std::int64_t me = MyId();
    std::vector<std::int64_t> ids;
    // Ten more than the limit. Accounts and friendships are made in the same order, so the friends
    // to expect are ids[0] to ids[249], and the last ten are left out.
    for (int i = 0; i < 260; ++i) {
        ids.push_back(CreateAccount("friend " + std::to_string(i)));
        ASSERT_TRUE(Sandbox().AddFriendship(me, ids.back()));
    }
    SocialsManager::GetFriends(PlatformType::Facebook);
    ASSERT_TRUE(Pump([&] { return events.Has("GetFriends"); }));
    ASSERT_TRUE(events.Has("GetFriendsSuccess")) << ::testing::PrintToString(events.seen);
    ASSERT_EQ(events.friends.size(), 250u);
    EXPECT_EQ(events.friends.front().ProfileId, std::to_string(ids.front()));
    EXPECT_EQ(events.friends.back().ProfileId, std::to_string(ids[249]));
}

TEST_F(SocialTest, AScreenshotIsUploadedAsPngAskingForPublishingOnlyWhileTheTokenLacksIt) {
    Start();
    LogInAs("مصور");
    int reads = 0;
    SocialsManager::ScreenReader() = [&reads]() -> std::optional<ScreenImage> {
        ++reads;
        // A picture of 4 by 3 pixels with three bytes each, 36 bytes in all.
        ScreenImage s{4, 3, std::string(4 * 3 * 3, '\x40')};
        return s;
    };
    auto share = [&](const char* outcome) {
        // Each share waits for the same prefix, so the result of the previous one has to be
        // cleared or the wait would end at once.
        events.seen.clear();
        SocialsManager::ShareScreenshot(PlatformType::Facebook, 1, 2, 3, 4);
        EXPECT_EQ(reads, 0) << "the screen is read once the frame is drawn";
        EXPECT_TRUE(Pump([&] { return events.Has("ShareScreenshot"); }));
        EXPECT_TRUE(events.Has(outcome)) << ::testing::PrintToString(events.seen);
        // Reset so that the next share can again show that the call itself reads nothing.
        reads = 0;
    };

    // Refused: nothing is posted.
    dialogs->loginAnswers.push_back(RefuseAll());
    share("ShareScreenshotFailed Facebook: User has not granter the permissions");
    ASSERT_EQ(dialogs->logins.size(), 2u);
    EXPECT_TRUE(dialogs->logins[1].publish);
    EXPECT_EQ(dialogs->logins[1].permissions, std::vector<std::string>{"publish_actions"});
    // Counts at the network and not through events, which shows that the refusal stopped the
    // upload itself.
    EXPECT_EQ(*Sandbox().CountPhotos(MyId()), 0);

    dialogs->loginAnswers.push_back(GrantAll());
    share("ShareScreenshotSuccess Facebook");
    EXPECT_EQ(*Sandbox().CountPhotos(MyId()), 1);

    // The token now holds publish_actions: posted at once, without a dialog.
    share("ShareScreenshotSuccess Facebook");
    // Login, refusal and grant make three; the second successful share asked for nothing.
    EXPECT_EQ(dialogs->logins.size(), 3u);
    EXPECT_EQ(*Sandbox().CountPhotos(MyId()), 2);

    // A screen that cannot be read is a failed share, not a crash.
    SocialsManager::ScreenReader() = nullptr;
    // The token already allows publishing, so the share gets as far as reading the screen and
    // fails there.
    share("ShareScreenshotFailed Facebook: The screen could not be read");
}

TEST_F(SocialTest, RequestsGoToTheChosenFriendsAndACancelledDialogIsAFailure) {
    Start();
    LogInAs("Host");
    const std::int64_t me = MyId();
    const std::int64_t a = CreateAccount("A"), b = CreateAccount("B");
    ASSERT_TRUE(Sandbox().AddFriendship(me, a));
    ASSERT_TRUE(Sandbox().AddFriendship(me, b));

    // Addressed to one friend: the dialog shows them chosen, and the request is recorded for them.
    dialogs->requestAnswers.push_back([](const sdk::AppRequestDialog& d) { return sdk::AppRequestAnswer{false, d.preselected}; });
    // The scripted answer returns whatever the dialog had preselected, so the recipient can only
    // be right if the id given here reached the dialog.
    SocialsManager::AppRequest(PlatformType::Facebook, "تحداك Host", {std::to_string(b)}, "تحدي");
    ASSERT_TRUE(Pump([&] { return events.Has("AppRequest"); }));
    ASSERT_TRUE(events.Has("AppRequestSuccess")) << ::testing::PrintToString(events.seen);
    EXPECT_EQ(events.recipients, std::vector<std::string>{std::to_string(b)});
    EXPECT_FALSE(events.requestId.empty());
    ASSERT_EQ(dialogs->requests.size(), 1u);
    // The dialog offers both friends although only one is preselected; the empty inbox of the
    // other, checked below, shows that being offered is not being chosen.
    EXPECT_EQ(dialogs->requests[0].friends.size(), 2u);
    EXPECT_EQ(dialogs->requests[0].title, "تحدي");
    auto received = Sandbox().ReceivedAppRequests(b, 10);
    ASSERT_TRUE(received);
    ASSERT_EQ(received->size(), 1u);
    EXPECT_EQ((*received)[0].message, "تحداك Host");
    EXPECT_TRUE(Sandbox().ReceivedAppRequests(a, 10)->empty());

    // An invitation lets the player choose; cancelling it is reported as a failure.
    events.seen.clear();
    // No answer is scripted for this dialog, so the fixture cancels it.
    SocialsManager::Invite(PlatformType::Facebook, "العب معي", "دعوة");
    ASSERT_TRUE(Pump([&] { return events.Has("Invitation"); }));
    // A cancelled invitation carries no message, which is why nothing follows the colon.
    EXPECT_EQ(events.seen, std::vector<std::string>{"InvitationFailed Facebook: "});
    EXPECT_TRUE(dialogs->requests[1].preselected.empty());

    // A story goes through the feed dialog and is recorded as a share.
    SocialsManager::ShareStory(PlatformType::Facebook, "https://qilaa.example/", "قلعة", "", "العب", "");
    // The list needs no clearing here, since nothing in it begins with ShareStory yet.
    ASSERT_TRUE(Pump([&] { return events.Has("ShareStory"); }));
    EXPECT_TRUE(events.Has("ShareStorySuccess Facebook"));
    // The share is looked up at the network, so success means it was recorded there and not only
    // reported here.
    EXPECT_EQ(*Sandbox().CountShares(me), 1);
}

}  // namespace
}  // namespace Tovaro::Social::testing
