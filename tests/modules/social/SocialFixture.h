/*
 * Runs the social facade end to end inside one process: a test calls the facade, the sandbox SDK
 * talks to a loopback backend, and the outcome comes back as events recorded in order. Dialogs are
 * answered from queues that a test fills beforehand, and replies arrive only while frames are
 * pumped, so a test acts, pumps until an event shows up, then checks. The backend is shared by a
 * test suite, while the engine, network object, dialogs and event record are new for each test.
 * Start has to come before a login, and a login before anything that needs the user's id.
 */
#pragma once
// The social layer against the reference backend's sandbox social network, started in
// this process on a loopback port. The login, permission, request and share dialogs are
// answered by the test through a scripted hook that records what each dialog showed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modules/TempProfile.h"
#include "engine/Engine.h"
#include "modules/core/TovaroManager.h"
#include "modules/social/Facebook.h"
#include "modules/social/SocialsManager.h"
#include "platform/Log.h"
#include "platform/social/SandboxSocialNetwork.h"
#include "server/sandbox/SandboxNetwork.h"
#include "support/LoopbackBackend.h"
#include "support/Pump.h"

namespace Tovaro::Social::testing {

namespace sdk = platform::social;

// Each dialog takes the next scripted answer; with none left it is cancelled.
struct ScriptedDialogs : sdk::DialogHook {
    // A dialog is recorded before it is answered, so these lists also count the ones that end up
    // cancelled.
    std::vector<sdk::LoginDialog> logins;
    std::vector<sdk::AppRequestDialog> requests;
    std::vector<sdk::FeedDialog> feeds;
    // Answers are used from front to back, one per dialog. Each is a function of the dialog, so it
    // can reply with what was asked for, such as the requested permissions.
    std::deque<std::function<sdk::LoginAnswer(const sdk::LoginDialog&)>> loginAnswers;
    std::deque<std::function<sdk::AppRequestAnswer(const sdk::AppRequestDialog&)>> requestAnswers;

    void ShowLogin(const sdk::LoginDialog& dialog, std::function<void(sdk::LoginAnswer)> answer) override {
        logins.push_back(dialog);
        if (loginAnswers.empty()) return answer(sdk::LoginAnswer::Cancel());
        // The entry leaves the queue before it is used, so a dialog opened from inside the answer
        // callback takes the next entry and not this one again.
        auto next = std::move(loginAnswers.front());
        loginAnswers.pop_front();
        answer(next(dialog));
    }
    void ShowAppRequest(const sdk::AppRequestDialog& dialog, std::function<void(sdk::AppRequestAnswer)> answer) override {
        requests.push_back(dialog);
        if (requestAnswers.empty()) return answer({true, {}});
        auto next = std::move(requestAnswers.front());
        requestAnswers.pop_front();
        answer(next(dialog));
    }
    void ShowFeed(const sdk::FeedDialog& dialog, std::function<void(sdk::FeedAnswer)> answer) override {
        feeds.push_back(dialog);
        // Feed dialogs have no queue: each one is accepted, unlike the other two kinds, which are
        // cancelled when nothing is scripted.
        answer({false});
    }
};

// Log lines of one level while it lives.
struct LogLines {
    platform::LogLevel level;
    std::vector<std::string> lines;
    std::size_t sink;
    explicit LogLines(platform::LogLevel l) : level(l) {
        // Only the exact level is kept, so a collector for warnings does not pick up errors.
        sink = platform::Log::AddSink([this](platform::LogLevel at, std::string_view line) {
            if (at == level) lines.emplace_back(line);
        });
    }
    ~LogLines() { platform::Log::RemoveSink(sink); }
    // The sink holds a pointer to this object. A copy would receive no lines of its own, and its
    // destructor would remove the sink that the original still uses.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    bool Has(std::string_view text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    }
};

// Scripted answers.
inline auto NewAccount(std::string name, std::vector<std::string> granted) {
    // A name without an id asks for a new account. The values are captured by copy because the
    // answer runs later, when the parameters of this function are gone.
    return [name, granted](const sdk::LoginDialog&) { return sdk::LoginAnswer{false, {}, name, granted}; };
}
inline auto Account(std::string id, std::vector<std::string> granted) {
    // An id without a name picks an account that already exists.
    return [id, granted](const sdk::LoginDialog&) { return sdk::LoginAnswer{false, id, {}, granted}; };
}
// Grants what the dialog asks for (the account is the one logged in).
inline auto GrantAll() {
    return [](const sdk::LoginDialog& d) { return sdk::LoginAnswer{false, {}, {}, d.permissions}; };
}
inline auto RefuseAll() {
    // This dialog is completed, not cancelled, but grants nothing, so the caller meets a missing
    // permission and not a cancelled login.
    return [](const sdk::LoginDialog&) { return sdk::LoginAnswer{false, {}, {}, {}}; };
}

// What the facade's events delivered, in order.
struct Events {
    std::vector<std::string> seen;  // "LoginSuccess", "LoginFailed: message", ...
    // These fields keep the latest delivery and are not reset when the list of seen events is
    // cleared.
    SocialProfile profile;
    std::vector<SocialProfile> friends;
    std::string requestId;
    std::vector<std::string> recipients;
    // Dropping a connection detaches its handler, so clearing this vector stops the recording.
    std::vector<engine::ScopedConnection> connections;

    // Subscribes to the events of the current run. Calling it again without clearing the
    // connections first would record each event twice.
    void Listen() {
        using S = SocialsManager;
        auto plain = [this](SocialActionSuccessDelegate& e, std::string name) {
            // The name is copied into the handler, which outlives this helper call; the event
            // reference is needed only while subscribing.
            connections.emplace_back(e.Add([this, name](PlatformType t) { seen.push_back(name + " " + ToString(t)); }));
        };
        auto failed = [this](SocialActionFaileDelegate& e, std::string name) {
            connections.emplace_back(e.Add([this, name](PlatformType t, const std::string& m) {
                // Failures read like "LoginFailed Facebook: message"; with an empty message the
                // colon and the space remain.
                seen.push_back(name + " " + ToString(t) + ": " + m);
            }));
        };
        plain(S::OnPlatformInit, "PlatformInit");
        plain(S::OnLoginStarted, "LoginStarted");
        plain(S::OnLoginCancelled, "LoginCancelled");
        plain(S::OnLogoutSuccess, "LogoutSuccess");
        plain(S::OnShareScreenshotSuccess, "ShareScreenshotSuccess");
        plain(S::OnShareStorySuccess, "ShareStorySuccess");
        failed(S::OnLoginFailed, "LoginFailed");
        failed(S::OnLogoutFailed, "LogoutFailed");
        failed(S::OnGetFriendsFailed, "GetFriendsFailed");
        failed(S::OnInvitationFailed, "InvitationFailed");
        failed(S::OnAppRequestFailed, "AppRequestFailed");
        failed(S::OnShareScreenshotFailed, "ShareScreenshotFailed");
        failed(S::OnShareStoryFailed, "ShareStoryFailed");
        connections.emplace_back(S::OnLoginSuccess.Add([this](PlatformType t, const SocialProfile& p) {
            seen.push_back("LoginSuccess " + ToString(t));
            profile = p;
        }));
        connections.emplace_back(S::OnGetFriendsSuccess.Add([this](PlatformType t, const std::vector<SocialProfile>& f) {
            seen.push_back("GetFriendsSuccess " + ToString(t));
            friends = f;
        }));
        auto request = [this](AppRequestSuccessDelegate& e, std::string name) {
            connections.emplace_back(
                e.Add([this, name](PlatformType t, const std::string& id, const std::vector<std::string>& to) {
                    seen.push_back(name + " " + ToString(t));
                    requestId = id;
                    recipients = to;
                }));
        };
        request(S::OnInvitationSuccess, "InvitationSuccess");
        request(S::OnAppRequestSuccess, "AppRequestSuccess");
    }
    bool Has(const std::string& prefix) const {
        // Matches by prefix over the whole history: "GetFriends" finds both the success and the
        // failure, which lets a wait end on either. For the same reason an old entry satisfies a
        // new wait unless the list was cleared.
        for (const auto& s : seen)
            if (s.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

class SocialTest : public TempProfile {
protected:
    static inline testsupport::LoopbackBackend backend;
    // Seconds the sandbox's clock runs ahead of the real one (tokens expire by it).
    static inline std::atomic<std::int64_t> serverClockAhead{0};

    static void SetUpTestSuite() {
        // If the server does not start, the backend stays unset and the assertion in SetUp fails
        // each test instead of letting it run without a server.
        if (!backend.Start("qilaa-social-server")) return;
        backend->GetSandbox()->now = [] {
            const auto real = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::system_clock::now().time_since_epoch());
            return static_cast<std::int64_t>(real.count()) + serverClockAhead.load();
        };
    }
    static void TearDownTestSuite() { backend.Stop(); }

    // Declared ahead of the other members so that it is destroyed after them: the event
    // connections and the network go while the engine holding the run's social state still exists.
    engine::Engine engine{ManualClock()};
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<sdk::SandboxSocialNetwork> network;
    Events events;

    // Static because it is called while the fixture's members are still being built.
    static engine::EngineOptions ManualClock() {
        engine::EngineOptions options;
        options.manualClock = true;
        return options;
    }

    void SetUp() override {
        TempProfile::SetUp();
        ASSERT_TRUE(backend);
        // The offset is shared by the suite, so a test that moved the clock forward would
        // otherwise pass its offset on to the next.
        serverClockAhead = 0;
        TovaroManager::RegisterTemplate(engine.Scenes());
        engine.Scenes().RegisterScene("main", [](engine::Scene&) {});
        engine.Scenes().LoadScene("main");
        engine.Step(0);
        network = NewNetwork();
        sdk::SocialNetwork::SetCurrent(network);
        // Listening before anything is initialised ensures that PlatformInit is caught; Start
        // waits for it.
        events.Listen();
    }
    void TearDown() override {
        // Handlers go first so that late replies are not recorded. Open transfers are then settled
        // while the engine and the profile still exist, and the profile is torn down last.
        events.connections.clear();
        sdk::SocialNetwork::SetCurrent(nullptr);
        Settle();
        TempProfile::TearDown();
    }

    // The game quits: the run's social state goes with it (the economy fixture's
    // relaunch drops its services the same way).
    void EndRun() { engine.GetServices().Remove<SocialState>(); }

    // The SDK as a fresh run of the game finds it (same login file).
    std::shared_ptr<sdk::SandboxSocialNetwork> NewNetwork() {
        auto n = sdk::SandboxSocialNetwork::Create(
            {sdk::SandboxSocialNetwork::UrlBesideBackend(backend->BaseUrl()), Dir() / "social-session.json", nullptr, {}});
        // The same dialog script serves each network object, so the recorded dialogs keep counting
        // across a simulated relaunch.
        n->SetDialogHook(dialogs);
        return n;
    }

    server::sandbox::SandboxStore& Sandbox() { return backend->GetSandbox()->Store(); }

    std::int64_t CreateAccount(const std::string& name) {
        auto a = Sandbox().CreateAccount(name, 1);
        // An assertion that returns early is not possible in a function with a result, so a
        // failure is noted and 0 returned as the id.
        EXPECT_TRUE(a);
        return a ? a->id : 0;
    }

    // Frames of 1/60 s until done() holds, waiting for the loopback socket in between.
    bool Pump(const std::function<bool()>& done, int maxFrames = 2000) {
        // Gives false when the frames run out. The default of 2000 frames is about 33 seconds of
        // game time.
        return testsupport::PumpUntil(engine, done, maxFrames, 1.0 / 60);
    }
    void Settle() { testsupport::SettleTransfers(engine, 1.0 / 60); }

    // Initialize() and the SDK's asynchronous initialisation.
    void Start() {
        SocialsManager::Initialize();
        ASSERT_TRUE(Pump([&] { return events.Has("PlatformInit Facebook"); }));
    }

    // Logs in with a new account that grants the given permissions.
    void LogInAs(const std::string& name, std::vector<std::string> granted = {"public_profile", "user_friends"}) {
        dialogs->loginAnswers.push_back(NewAccount(name, std::move(granted)));
        SocialsManager::Login(PlatformType::Facebook);
        // Waiting for either outcome lets a failed login end the wait at once, and the next
        // assertion then prints the events that were seen.
        ASSERT_TRUE(Pump([&] { return events.Has("LoginSuccess") || events.Has("LoginFailed"); }));
        ASSERT_TRUE(events.Has("LoginSuccess")) << ::testing::PrintToString(events.seen);
    }

    // The storage item is null until the facade is initialised, so call Start first.
    bool Connected() { return SocialsManager::GetConnectStorageItem(PlatformType::Facebook)->Get(); }

    // The id is empty before a login and std::stoll throws on an empty string, so this is for
    // logged-in tests only.
    std::int64_t MyId() { return std::stoll(Facebook::FacebookUserId()); }
};

}  // namespace Tovaro::Social::testing
