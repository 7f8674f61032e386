#pragma once
// The friends and leaderboard scenes in the game as start-up leaves it (PersonalFixture),
// against the reference backend on loopback. Other players are made and act straight
// through the backend's request handler, as their own phones would, while the player
// under test drives the scenes; "online_challange" only records that it was entered.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "game/challenges/PersonalFixture.h"
#include "game/friends/FriendUIScript.h"
#include "game/friends/FriendsSceneManage.h"
#include "game/scenes/FriendsScene.h"
#include "game/scenes/LeaderBoardScene.h"
#include "modules/social/SocialFixture.h"
#include "server/api/Api.h"

// Another player: a device account at the backend, acting through its handler.
struct OtherPlayer {
    std::string token;
    std::string id;
    std::string name;
};

class FriendsFixture : public PersonalFixture {
protected:
    std::shared_ptr<Tovaro::Social::testing::ScriptedDialogs> dialogs;

    void SetUp() override {
        PersonalFixture::SetUp();
        if (HasFatalFailure()) return;
        auto& scenes = Engine().Scenes();
        scenes.RegisterScene(std::string(SceneLoader::Friends), &FriendsScene::Build);
        scenes.RegisterScene(std::string(SceneLoader::LeaderBoard), &LeaderBoardScene::Build);
        scenes.RegisterScene(std::string(SceneLoader::OnlineChallange),
                             [this](engine::Scene&) { entered.emplace_back(SceneLoader::OnlineChallange); });
    }

    // The backend's answer to one request, as JSON.
    static nlohmann::json Call(const std::string& path, std::vector<std::pair<std::string, std::string>> fields) {
        server::Request request{path, std::move(fields)};
        return nlohmann::json::parse(backend->GetApi()->Handle(request).body, nullptr, false);
    }
    static nlohmann::json As(const OtherPlayer& p, const std::string& path,
                             std::vector<std::pair<std::string, std::string>> fields = {}) {
        fields.insert(fields.begin(), {{"GameId", Tovaro::BaaS::API::GameName}, {"Token", p.token}});
        return Call(path, std::move(fields));
    }

    // A new player with this display name (and this personal record, when given).
    static OtherPlayer NewPlayer(const std::string& device, const std::string& name, int score = -1,
                                 const std::string& group = "") {
        std::vector<std::pair<std::string, std::string>> login{{"GameId", Tovaro::BaaS::API::GameName},
                                                               {"CustomId", device}};
        if (!group.empty()) login.emplace_back("Group", group);
        auto reply = Call("player/login_with_custom_id.php", login);
        OtherPlayer p{reply.value("Token", ""), reply.value("PlayerID", ""), name};
        EXPECT_FALSE(p.token.empty()) << reply.dump();
        As(p, "player/update_display_name.php", {{"DisplayName", name}});
        if (score >= 0)
            As(p, "player/data/set.php",
               {{"Data", "{\"castle_node\":\"node_1_1\", \"persoal_score\":" + std::to_string(score) + "}"}});
        return p;
    }

    // The player under test's backend identity.
    OtherPlayer Me() const {
        const auto* session = Tovaro::BaaS::API::Session();
        return {Tovaro::BaaS::API::PlayerToken().value_or(""),
                session && session->PlayerId ? *session->PlayerId : std::string(), "me"};
    }

    // Two players become friends at the backend (one asks, the other accepts).
    static void MakeFriends(const OtherPlayer& a, const OtherPlayer& b) {
        EXPECT_FALSE(As(a, "player/friend/add.php", {{"PlayerId", b.id}}).value("isError", true));
        EXPECT_FALSE(
            As(b, "player/friend/response.php", {{"PlayerId", a.id}, {"Type", "accept"}}).value("isError", true));
    }

    // The player under test logs in to the sandbox social network as a new account.
    void SocialLogin() {
        ASSERT_NO_FATAL_FAILURE(StartSandboxSocialNetwork());
        dialogs = socialDialogs;
        dialogs->loginAnswers.push_back(Tovaro::Social::testing::NewAccount("ليلى", {"public_profile", "user_friends"}));
        bool done = false;
        engine::ScopedConnection ok = Tovaro::Social::SocialsManager::OnLoginSuccess.Add(
            [&](Tovaro::Social::PlatformType, const Tovaro::Social::SocialProfile&) { done = true; });
        Tovaro::Social::SocialsManager::Login(Tovaro::Social::PlatformType::Facebook);
        ASSERT_TRUE(Pump([&] { return done; }));
        ASSERT_TRUE(Tovaro::Social::SocialsManager::IsLoggedIn(Tovaro::Social::PlatformType::Facebook));
    }

    // Game time in frames of dt; a reply awaited is let in before time moves on, as the
    // backend answers within milliseconds.
    void Run(double seconds, double dt = 0.1) {
        auto& http = platform::HttpClient::Default();
        for (int frames = static_cast<int>(seconds / dt + 0.5); frames > 0; --frames) {
            Engine().Step(dt);
            for (int i = 0; i < 400 && http.Running() > 0; ++i) {
                http.WaitForActivity(std::chrono::milliseconds(5));
                Engine().Step(0);
            }
        }
    }

    FriendsSceneManage& Friends() { return *FriendsSceneManage::Instance(); }
    FriendUIScript* Card(const OtherPlayer& p) { return Friends().CardOf(std::stoi(p.id)); }
    bool Veiled() { return PermanentObjects::Instance->Loading->ActiveSelf(); }
};
