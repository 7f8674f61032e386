// Push messages and Sign in with Apple on the game side: the push token offered to the
// backend until it takes it, messages logged as they arrive, and the Apple login with the
// name it gives the player. The engine runs on the manual clock against the reference
// backend on loopback, with the sandbox push service it serves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/GameFixture.h"
#include "game/social/AppleSignInSession.h"
#include "game/social/FirebaseManager.h"
#include "game/social/PushSession.h"
#include "game/social/SignInWithAppleManager.h"
#include "modules/baas/API.h"
#include "modules/core/TovaroManager.h"
#include "modules/storage/StorageItemsManager.h"
#include "network/Game.h"
#include "platform/Log.h"
#include "platform/apple/SandboxAppleSignIn.h"
#include "platform/push/SandboxPushMessaging.h"
#include "server/sandbox/PushSandbox.h"
#include "modules/TempProfile.h"

namespace {

using Tovaro::BaaS::API;

// One captured log line, with its severity and the moment it was logged, so a test can check
// wording, level and spacing in time.
struct Line {
    platform::LogLevel level;
    std::string text;
    double at;  // game time
};

// Runs the engine on a manual clock with one empty scene and copies every log line into `lines_`,
// which most checks then read. A test installs the service it needs with UseSandboxPush or
// UseApple first, then spawns the manager that works with it.
class PushAndApple : public GameFixture<TempProfile> {
protected:
    static engine::EngineOptions Manual() {
        engine::EngineOptions options;
        options.manualClock = true;
        return options;
    }
    engine::Engine& GameEngine() override { return *engine_; }

    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(backend.PointClient());
        engine_ = std::make_unique<engine::Engine>(Manual());
        Tovaro::TovaroManager::RegisterTemplate(engine_->Scenes());
        engine_->Scenes().RegisterScene("main", [](engine::Scene&) {});
        engine_->Scenes().LoadScene("main");
        engine_->Step(0);
        // Added after the first step, so `lines_` starts without the set-up's own lines. The
        // lambda reads both this fixture and `engine_`, so it may not outlive either.
        sink_ = platform::Log::AddSink([this](platform::LogLevel level, std::string_view text) {
            lines_.push_back({level, std::string(text), engine_->Time().time});
        });
    }
    void TearDown() override {
        // The sink goes before the engine: its lambda dereferences `engine_`, which is already
        // null while reset() destroys the engine, so a line logged during destruction would crash.
        platform::Log::RemoveSink(sink_);
        engine_.reset();
        GameFixture::TearDown();
    }

    // The push client beside the loopback backend, asking for messages every second.
    void UseSandboxPush() {
        platform::push::SandboxPushOptions options;
        options.baseUrl = platform::push::SandboxPushMessaging::UrlBesideBackend(backend->BaseUrl());
        options.pollSeconds = 1;
        engine_->GetServices().Provide(
            std::make_unique<PushSession>(platform::push::SandboxPushMessaging::Create(options)));
    }
    // The returned reference is to the object shared with the session. The local shared_ptr ends
    // here, so the reference holds only as long as the session keeps its share. Tests change the
    // account's options through it after the login.
    platform::apple::SandboxAppleSignIn& UseApple(
        platform::apple::UserInfo account,
        platform::apple::SandboxLoginOutcome outcome = platform::apple::SandboxLoginOutcome::Authorize) {
        platform::apple::SandboxAppleOptions options;
        options.account = std::move(account);
        options.outcome = outcome;
        auto apple = std::make_shared<platform::apple::SandboxAppleSignIn>(std::move(options));
        engine_->GetServices().Provide(std::make_unique<AppleSignInSession>(apple));
        return *apple;
    }
    // Adds a component on an object of its own and runs one frame at no game time, so the
    // component has had a frame before the test goes on.
    template <class T>
    T& Spawn(const std::string& name) {
        auto& object = engine_->Scenes().CreateObject(name);
        auto& component = object.AddComponent<T>();
        engine_->Step(0);
        return component;
    }

    // Copies of the lines that start with `prefix`, in logging order; empty if there are none.
    // rfind with position 0 can match only at the start, so a prefix found further inside a line
    // does not count.
    std::vector<Line> Matching(std::string_view prefix) const {
        std::vector<Line> out;
        for (const auto& l : lines_)
            if (l.text.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // Compares the whole line, unlike Matching: "LinkWithFirebaseToken" is not found by a line
    // that goes on with " success".
    bool Logged(std::string_view text) const {
        return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
    }
    // `from` is an earlier size of `lines_`, so the result is what was logged since then, and
    // empty if nothing was.
    std::vector<std::string> TextsSince(std::size_t from) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < lines_.size(); ++i) out.push_back(lines_[i].text);
        return out;
    }

    std::unique_ptr<engine::Engine> engine_;
    std::size_t sink_ = 0;
    std::vector<Line> lines_;
};

TEST_F(PushAndApple, ATokenBeforeTheLoginIsOfferedEveryThreeSecondsUntilTheBackendTakesIt) {
    UseSandboxPush();
    Spawn<FirebaseManager>("FirebaseManager");
    // Three refusals guarantee at least two offers that follow a refusal, which is what the
    // spacing check below needs. The limit of 4000 frames at 0.1 s allows 400 s of game time.
    ASSERT_TRUE(Pump([&] { return Matching("LinkWithFirebaseToken.Error=").size() >= 3; }, 4000, 0.1));
    EXPECT_TRUE(Logged("Firebase dependencies are available"));
    EXPECT_EQ(Matching("LinkWithFirebaseToken.Error=")[0].text, "LinkWithFirebaseToken.Error=MissingData, Token");
    // Each offer comes three seconds (and at most a frame) after the refusal of the one
    // before, however long the backend took to answer: game time moves while it answers.
    double refusedAt = -1;
    int offersAfterARefusal = 0;
    // The prefix takes in offers, refusals and a success alike, so the loop can pair each refusal
    // with the next offer. After a refusal at 5.0 an offer at 8.0 or 8.1 passes and one at 8.2
    // fails; the 1e-6 absorbs rounding from adding up frames.
    for (const auto& l : Matching("LinkWithFirebaseToken")) {
        if (l.text.starts_with("LinkWithFirebaseToken.Error=")) {
            refusedAt = l.at;
        } else if (l.text == "LinkWithFirebaseToken" && refusedAt >= 0) {
            EXPECT_GE(l.at - refusedAt, 3.0 - 1e-6);
            EXPECT_LE(l.at - refusedAt, 3.1 + 1e-6);
            ++offersAfterARefusal;
            // Back to "no refusal pending", so each refusal is measured against one offer only.
            refusedAt = -1;
        }
    }
    EXPECT_GE(offersAfterARefusal, 2);
    const std::string token = *FirebaseManager::Token();
    // Searches inside each line, so a token embedded in a longer message is caught too.
    for (const auto& l : lines_) EXPECT_EQ(l.text.find(token), std::string::npos) << "the token was logged";

    LoginAs("push-");
    ASSERT_TRUE(Pump([&] { return Logged("LinkWithFirebaseToken success"); }, 4000, 0.1));
    const std::size_t offered = Matching("LinkWithFirebaseToken").size();
    // Ten seconds would hold about three more offers at the three-second pace, so an unchanged
    // count shows that the offering has stopped.
    engine_->RunFor(10, 0.1);
    EXPECT_EQ(Matching("LinkWithFirebaseToken").size(), offered) << "offered again after the backend took it";

    // A friend's challenge: one message recorded for this device, raised and logged once.
    const std::string me = *API::Session()->PlayerId;
    const auto myToken = API::PlayerToken();
    // From here the client acts as the friend. The first player's id was copied before this login,
    // because the session then belongs to someone else.
    LoginAs("push-friend-");
    Tovaro::BaaS::SendPlayerChallengeRequest challenge;
    challenge.PlayerId = me;
    auto sent = testsupport::CallAndPump<Tovaro::BaaS::SendPlayerChallengeResult>(
        *engine_, [&](auto cb) { API::SendPlayerChallenge(challenge, cb); });
    ASSERT_TRUE(sent && !sent->isError);
    auto recorded = backend->GetPushSandbox()->Store().AllMessages(1000);
    ASSERT_TRUE(recorded);
    // Filters by type alone, so the count covers challenges to any device, not just this one.
    const auto forMe = std::count_if(recorded->begin(), recorded->end(), [](const auto& m) {
        return m.type == "challenge";
    });
    EXPECT_EQ(forMe, 1);
    ASSERT_TRUE(Pump([&] { return Logged("Received a new message from: parvel_trip"); }, 4000, 0.1));
    EXPECT_TRUE(Logged("Data.type: challenge"));
    EXPECT_TRUE(Logged("e.Message.MessageType= challenge"));
    EXPECT_TRUE(Logged("NotificationOpened: False"));
    // With a poll every second, about five more polls pass, and none may raise the same message
    // again.
    engine_->RunFor(5, 0.1);
    EXPECT_EQ(Matching("Received a new message from: ").size(), 1u);
}

TEST_F(PushAndApple, AMessageIsLoggedEntryByEntryAndAMissingOneOnlySaysSo) {
    UseSandboxPush();
    auto& manager = Spawn<FirebaseManager>("FirebaseManager");
    struct Case {
        std::optional<platform::push::Message> message;
        std::vector<std::string> lines;
    };
    // The second message has an empty type and expects no MessageType line at all; the last flag
    // of each message decides the NotificationOpened line.
    const std::vector<Case> cases = {
        {platform::push::Message{"sender-1", {}, "kind", "7", std::nullopt, true},
         {"Received a new message from: sender-1", "e.Message.Data.Count= 0", "e.Message.MessageType= kind",
          "NotificationOpened: True"}},
        {platform::push::Message{"sender-2", {{"a", "1"}, {"b", "نص"}}, "", "8", std::nullopt, false},
         {"Received a new message from: sender-2", "e.Message.Data.Count= 2", "Data.a: 1", "Data.b: نص",
          "NotificationOpened: False"}},
        {std::nullopt, {"e.Message is null"}},
    };
    for (const auto& c : cases) {
        const std::size_t from = lines_.size();
        manager.OnMessageReceived(c.message ? &*c.message : nullptr);
        // Compares the full list, so an extra, missing or reordered line fails as well.
        EXPECT_EQ(TextsSince(from), c.lines);
    }
}

TEST_F(PushAndApple, ASecondLoginWhileOneRunsIsIgnoredAndTheAccountNamesThePlayer) {
    struct Case {
        std::string name, email, expected;
    };
    // The name wins, then the email; with neither, the name is "AppleUser" followed by the
    // account's id, here 001122.apple.
    const std::vector<Case> cases = {
        {"ليلى", "laila@example.com", "ليلى"},
        {"", "laila@example.com", "laila@example.com"},
        {"", "", "AppleUser001122.apple"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Without this, Logged would find the previous case's responses and the waits below would
        // end at once.
        lines_.clear();
        LoginAs("apple-" + c.expected + "-");
        UseApple({"001122.apple", c.email, c.name});
        Spawn<SignInWithAppleManager>("SignInWithAppleManager");
        auto& session = AppleSignInSession::Of(*engine_);
        int successes = 0;
        auto counted = session.OnLoginSuccess.Add([&] { ++successes; });
        SignInWithAppleManager::Login();
        // No frame runs between the two calls, so the first login is still under way; the single
        // Login line counted below shows the second call stopped before logging.
        SignInWithAppleManager::Login();
        EXPECT_TRUE(session.IsTryingToLogIn);
        ASSERT_TRUE(Pump([&] { return Logged("UpdateDisplayName response"); }, 4000, 0.1));
        Pump([&] { return Logged("UpdatePlayerDeepInfo response"); }, 4000, 0.1);
        EXPECT_EQ(Matching("SignInWithAppleManager.Login").size(), 1u);
        EXPECT_EQ(successes, 1);
        EXPECT_FALSE(session.IsTryingToLogIn);
        EXPECT_EQ(session.CurrentState, platform::apple::CredentialState::Authorized);
        EXPECT_TRUE(Logged("Update displayName to be " + c.expected));
        // The message is built only when the check fails, and then `lines_` holds at least the
        // error line, so back() has an element.
        EXPECT_TRUE(Matching("An Error Occurred").empty()) << TextsSince(0).back();
        EXPECT_EQ(NetworkHandler::Game::player().DisplayName, c.expected);
        EXPECT_EQ(session.AppleUserId.Get(), "001122.apple");
        // The handler refers to `successes`, which ends with this pass of the loop, so it must be
        // disconnected first.
        counted.Disconnect();
        engine_->Scenes().LoadScene("main");  // the manager goes with the scene
        engine_->Step(0);
    }
}

// Cancelling raises the error event once and leaves both the stored id and the credential state
// empty. The second half then stores an id by hand, since no login supplied one.
TEST_F(PushAndApple, ACancelledLoginStoresNothingAndTheCredentialStateFollowsTheAccount) {
    auto& apple = UseApple({"998877.apple", "", ""}, platform::apple::SandboxLoginOutcome::Cancel);
    Spawn<SignInWithAppleManager>("SignInWithAppleManager");
    auto& session = AppleSignInSession::Of(*engine_);
    int errors = 0;
    auto counted = session.OnLoginError.Add([&] { ++errors; });
    SignInWithAppleManager::Login();
    engine_->RunFor(1, 0.1);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(session.IsTryingToLogIn);
    EXPECT_EQ(session.AppleUserId.Get(), "");
    EXPECT_FALSE(session.CurrentState.has_value());
    // Fatal on purpose: the next line indexes the first match.
    ASSERT_FALSE(Matching("The operation couldn't be completed.").empty());
    EXPECT_EQ(Matching("The operation couldn't be completed.")[0].level, platform::LogLevel::Error);

    // A stored id is checked; a revoked account reports so.
    session.AppleUserId.Set("998877.apple");
    session.AppleUserId.Save();
    // Changes the service already in use, so the next credential query sees the account as revoked
    // without a new session.
    apple.Options().revoked = true;
    SignInWithAppleManager::GetCredentialState();
    engine_->RunFor(1, 0.1);
    EXPECT_TRUE(Logged("OnCredentialState Revoked"));
    EXPECT_EQ(session.CurrentState, platform::apple::CredentialState::Revoked);
    counted.Disconnect();
}

}  // namespace
