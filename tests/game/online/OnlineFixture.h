#pragma once
// The game as the personal fixture leaves it, plus what the online match's social side
// needs: a stand-in match scene ("online_test": the quiz manager, two player cards with
// their clouds, the emoji bar and panel, the result screen), the online scene itself
// only recording how it was entered, and a second player at the same backend, who acts
// through the backend client with a token of its own between the game's frames.
#include <optional>
#include <string>

#include "engine/Scene.h"
#include "game/challenges/PersonalFixture.h"
#include "game/online/EmojisPanelScreen.h"
#include "game/online/FriendScoreboard.h"
#include "game/online/OnlineChallengeFinishUI.h"
#include "game/online/OnlineChallengePlayAgain.h"
#include "game/online/OnlineFinishScreen.h"
#include "game/shell/GameSession.h"
#include "game/social/ChallengesScript.h"
#include "game/ui/Widgets.h"
#include "network/Game.h"
#include "platform/Log.h"
#include "support/Pump.h"

struct Account {
    std::string token;
    std::string id;
    std::string baseId;
    std::string name;
};

// How the online scene was entered.
struct OnlineEntry {
    OnlineMode mode = OnlineMode::None;
    std::optional<Tovaro::BaaS::player> opponent;
};

class OnlineFixture : public PersonalFixture {
protected:
    static constexpr const char* MatchScene = "online_test";

    Account me;
    std::vector<OnlineEntry> online;  // entries of "online_challange", in order

    void SetUp() override {
        PersonalFixture::SetUp();
        if (HasFatalFailure()) return;
        me = LoginNamed("سامي", true);
        auto& scenes = Engine().Scenes();
        scenes.RegisterScene(std::string(SceneLoader::OnlineChallange), [this](engine::Scene&) {
            GameSession& session = GameSession::Of(Engine());
            online.push_back({session.onlineMode, session.OpponentFriend});
        });
        scenes.RegisterScene(MatchScene, &BuildMatchScene);
    }

    // The stand-in of the match scene: what the result screen and the emoji panel use.
    static void BuildMatchScene(engine::Scene& scene) {
        auto& root = scene.CreateObject("OnlineTest");
        Widgets::Layer(root, 0);
        root.AddComponent<QuizManager>();
        auto& mine = Widgets::Panel(root, "PlayerCard", engine::ui::style::kPanel);
        mine.GetComponent<engine::ui::RectTransform>()->Place({1, 1}, {240, 120}, {-10, -120}).SetPivot({1, 1});
        auto& theirs = Widgets::Panel(root, "OpponenetCard", engine::ui::style::kPanel);
        theirs.GetComponent<engine::ui::RectTransform>()->Place({0, 1}, {240, 120}, {10, -120}).SetPivot({0, 1});
        EmojisPanelScreen::Build(Widgets::ContentArea(root, "EmojisArea"), mine, theirs);
        OnlineFinishScreen::Build(root);
    }

    void EnterMatch() { Enter(MatchScene); }

    OnlineChallengeFinishUI& Finish() {
        auto* finish = Engine().Scenes().FindComponent<OnlineChallengeFinishUI>(true);
        EXPECT_TRUE(finish);
        return *finish;
    }

    // A device login as "online-<test>-<name>" under a display name of its own. The
    // game's own login (`me`) goes through the game state, as start-up does it.
    Account LoginNamed(const std::string& name, bool asTheGame) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Tovaro::BaaS::LoginWithCustomIDRequest r;
        r.CustomId = "online-" + test + "-" + name;
        auto login = Call<Tovaro::BaaS::LoginResult>([&](auto cb) { Tovaro::BaaS::API::LoginWithCustomID(r, cb); });
        Account a;
        if (!login || login->isError) {
            ADD_FAILURE() << "login failed";
            return a;
        }
        a.token = Tovaro::BaaS::API::PlayerToken().value_or("");
        a.id = login->PlayerID;
        a.baseId = login->BaseId;
        a.name = name + " " + std::to_string(std::hash<std::string>{}(test) % 100000);
        Tovaro::BaaS::UpdateDisplayNameRequest rename;
        rename.DisplayName = a.name;
        auto renamed =
            Call<Tovaro::BaaS::UpdateDisplayNameResult>([&](auto cb) { Tovaro::BaaS::API::UpdateDisplayName(rename, cb); });
        EXPECT_TRUE(renamed && !renamed->isError) << (renamed ? renamed->ErrorDescription : "no reply");
        if (asTheGame) {
            Tovaro::BaaS::LoginResult named = *login;
            named.DisplayName = a.name;
            GameManagerScript::Instance->OnLogin(named);
        }
        return a;
    }

    // A second player; the game stays logged in as `me`.
    Account Other(const std::string& name) {
        const auto token = Tovaro::BaaS::API::PlayerToken();
        const auto id = Tovaro::BaaS::API::Session()->PlayerId;
        Account a = LoginNamed(name, false);
        Tovaro::BaaS::API::Session()->PlayerToken = token;
        Tovaro::BaaS::API::Session()->PlayerId = id;
        return a;
    }

    // Sends one request as `who`; the reply arrives in later frames.
    template <class Send>
    void As(const Account& who, Send send) {
        const auto token = Tovaro::BaaS::API::PlayerToken();
        Tovaro::BaaS::API::Session()->PlayerToken = who.token;
        send();
        Tovaro::BaaS::API::Session()->PlayerToken = token;
    }
    // One call as `who`, pumped to its reply.
    template <class T, class Send>
    std::optional<T> CallAs(const Account& who, Send send) {
        auto got = std::make_shared<std::optional<T>>();
        As(who, [&] { send([got](const T& r) { *got = r; }); });
        EXPECT_TRUE(Pump([&] { return got->has_value(); })) << "no reply arrived";
        return *got;
    }
    template <class T, class Send>
    std::optional<T> Call(Send send) {
        return testsupport::CallAndPump<T>(Engine(), send, 0);
    }

    void Challenge(const Account& from, const Account& to, bool isDouble) {
        Tovaro::BaaS::SendPlayerChallengeRequest request;
        request.PlayerId = to.id;
        request.IsDouble = isDouble;
        auto sent = CallAs<Tovaro::BaaS::SendPlayerChallengeResult>(
            from, [&](auto cb) { Tovaro::BaaS::API::SendPlayerChallenge(request, cb); });
        ASSERT_TRUE(sent && !sent->isError) << (sent ? sent->ErrorDescription : "no reply");
    }
    // The status of `from`'s challenge to `to`, as `from` asks it.
    std::string StatusOf(const Account& from, const Account& to) {
        Tovaro::BaaS::GetPlayerChallengeStatusRequest request;
        request.PlayerId = to.id;
        auto status = CallAs<Tovaro::BaaS::GetPlayerChallengeStatusResult>(
            from, [&](auto cb) { Tovaro::BaaS::API::GetPlayerChallengeStatus(request, cb); });
        if (!status) return "<no reply>";
        return status->isError ? "error " + std::string(Tovaro::BaaS::ErrorName(status->Error)) : status->Status;
    }
    void Answer(const Account& who, const Account& challenger, Tovaro::BaaS::ChallengeRequestType type) {
        Tovaro::BaaS::RespondToAChallengeRequestRequest request;
        request.PlayerId = challenger.id;
        request.Type = type;
        auto answered = CallAs<Tovaro::BaaS::RespondToAChallengeRequestResult>(
            who, [&](auto cb) { Tovaro::BaaS::API::RespondToAChallengeRequest(request, cb); });
        ASSERT_TRUE(answered && !answered->isError) << (answered ? answered->ErrorDescription : "no reply");
    }

    // Game time moves by dt a frame for `seconds`, the backend answering in between.
    void Run(double seconds, double dt = 0.05) {
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            Engine().Step(dt);
            platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(1));
        }
    }
    // Frames of dt until done holds, at most `seconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double seconds, double dt = 0.05) {
        for (double t = 0; t < seconds; t += dt) {
            if (done()) return true;
            Engine().Step(dt);
            platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(2));
        }
        return done();
    }

    bool LoadingShown() { return PermanentObjects::Instance->Loading->ActiveSelf(); }

    static Tovaro::BaaS::player Record(const Account& a) {
        Tovaro::BaaS::player p;
        p.Id = a.id;
        p.BaseId = a.baseId;
        p.DisplayName = a.name;
        return p;
    }
};
