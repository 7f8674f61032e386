#pragma once
// The game with the online scene on the manual clock against the reference backend, and
// a second player beside it. The client's multiplayer state is one per process, so the
// second phone is a raw peer that speaks the backend's room requests with its own login:
// it joins, polls and sends the same calls another phone would.
#include <algorithm>
#include <deque>
#include <iostream>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/challenges/PersonalFixture.h"
#include "game/map/MapProgress.h"
#include "game/online/MultiplayerNetworkManager.h"
#include "game/online/OnlineChallengeManager.h"
#include "game/quiz/QuestionOptionScript.h"
#include "game/quiz/QuizManager.h"
#include "game/scenes/OnlineChallengeScene.h"
#include "game/shell/GameSession.h"
#include "modules/baas/ReplyReader.h"
#include "network/Game.h"
#include "network/RPCArgument.h"
#include "network/RPCHandler.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"

class OnlineFixture : public PersonalFixture {
protected:
    using Json = nlohmann::json;

    void SetUp() override {
        PersonalFixture::SetUp();
        if (HasFatalFailure()) return;
        Engine().Scenes().RegisterScene(std::string(SceneLoader::OnlineChallange), &OnlineChallengeScene::Build);
        sink_ = platform::Log::AddSink([this](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Warning) warnings.emplace_back(line);
            else infos.emplace_back(line);
        });
    }
    void TearDown() override {
        if (HasFailure())
            for (std::size_t i = infos.size() > 80 ? infos.size() - 80 : 0; i < infos.size(); ++i)
                std::cerr << "log: " << infos[i] << "\n";
        // Nobody stays behind in a room a later test's player could be matched into.
        for (Peer* peer : peers_) peer->Leave();
        peers_.clear();
        if (Engine().ActiveSceneName() == SceneLoader::OnlineChallange) Enter("empty");
        for (int i = 0; i < 500 && platform::HttpClient::Default().Running() > 0; ++i) {
            Engine().Step(0);
            platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(2));
        }
        platform::Log::RemoveSink(sink_);
        NetworkHandler::Game::Initialize();
        PersonalFixture::TearDown();
    }

    // The login also gives the player its multiplayer identity, as the game state does.
    void Login() override {  // NOLINT
        std::optional<Tovaro::BaaS::LoginResult> got;
        Tovaro::BaaS::LoginWithCustomIDRequest r;
        r.CustomId = std::string("online-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Tovaro::BaaS::API::LoginWithCustomID(r, [&](const Tovaro::BaaS::LoginResult& result) { got = result; });
        ASSERT_TRUE(Pump([&] { return got.has_value(); }));
        ASSERT_FALSE(got->isError) << got->ErrorDescription;
        NetworkHandler::Game::player() = {std::stoi(got->BaseId), std::stoi(got->PlayerID), "لاعب", {}, 0, false};
    }

    GameSession& Session() { return GameSession::Of(Engine()); }
    OnlineChallengeManager* Match() { return OnlineChallengeManager::Instance.Get(); }
    MultiplayerNetworkManager* Network() { return MultiplayerNetworkManager::Instance.Get(); }
    QuizManager* Quiz() { return QuizManager::Instance.Get(); }
    int Wins() { return GameManagerScript::Instance->CumulativeOnlineWins(); }

    void EnterRandom(int factor = 1) {
        Session().onlineMode = OnlineMode::VSRandom;
        Session().PrizeMultiplyFactor = factor;
        Enter(SceneLoader::OnlineChallange);
        ASSERT_TRUE(Match() && Network());
    }

    // Game time in frames of 1/20 s; between frames the loopback sockets get a moment.
    void Run(double seconds) { Until([] { return false; }, seconds); }
    bool Until(const std::function<bool()>& done, double maxSeconds = 10) {
        for (double t = 0; t < maxSeconds; t += 0.05) {
            Engine().Step(0.05);
            if (done()) return true;
            platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Picks the right or a wrong option of the open question.
    void Answer(bool right) {
        QuizManager* quiz = Quiz();
        ASSERT_TRUE(quiz && quiz->canChooseOption);
        for (auto& handle : quiz->QuizScript->options) {
            QuestionOptionScript* option = handle.Get();
            if (option && option->isCorrectAnswer == right) {
                quiz->onOptionPicked(*option);
                return;
            }
        }
        FAIL() << "no option to pick";
    }
    bool QuestionOpen(int order, double maxSeconds = 10) {
        return Until([&] { return Quiz() && Quiz()->canChooseOption && Quiz()->QuestionOrder == order; }, maxSeconds);
    }
    bool Logged(const std::string& line) const {
        return std::find(infos.begin(), infos.end(), line) != infos.end();
    }
    bool LoadingShown() { return PermanentObjects::Instance->Loading->ActiveSelf(); }

    // The other phone: the backend's room requests, posted directly with its own token.
    struct Peer {
        OnlineFixture* f = nullptr;
        std::string token;
        int32_t id = 0;
        int32_t baseId = 0;
        std::string room;
        std::vector<std::string> calls;  // "m" of every manual call it received, in order
        std::vector<Json> received;      // the calls themselves

        template <class T>
        T Post(const std::string& path, Tovaro::BaaS::Parameters p) {
            const std::string url = Tovaro::BaaS::API::BaseURL + path;
            auto transfer = platform::HttpClient::Default().PostForm(url, p.ToForm(), std::chrono::seconds(12));
            for (int i = 0; i < 4000 && !transfer->Done(); ++i) {
                f->Engine().Step(0);
                platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(transfer->Done()) << path;
            return Tovaro::BaaS::ReadReply<T>(transfer->Response(), url);
        }
        Tovaro::BaaS::JoinRoomResult Join(std::optional<std::string> name = std::nullopt) {
            Tovaro::BaaS::Parameters p;
            p.Add("GameId", Tovaro::BaaS::API::GameName).Add("Token", token).Add("MaxPlayers", 2).Add("RoomName", name).Add(
                "Factor", 1);
            auto r = Post<Tovaro::BaaS::JoinRoomResult>("network/join_room.php", std::move(p));
            if (!r.isError) room = r.Token;
            return r;
        }
        // One poll; the manual calls it brings are kept in order.
        void Check() {
            Tovaro::BaaS::Parameters p;
            p.Add("GameId", Tovaro::BaaS::API::GameName).Add("Token", token).Add("Room", room);
            auto r = Post<Tovaro::BaaS::RPCCheckResult>("network/rpc/check.php", std::move(p));
            for (const auto& item : r.RPCs) {
                if (item.Type != "manual") continue;
                Json call = Json::parse(item.Value, nullptr, false);
                calls.push_back(call.value("m", ""));
                received.push_back(std::move(call));
            }
        }
        void Send(const std::string& method, std::vector<NetworkHandler::RPCArgument> args = {}) {
            Tovaro::BaaS::Parameters p;
            p.Add("Token", token)
                .Add("Room", room)
                .Add("MethodName", std::string(method))
                .Add("Params", std::string(NetworkHandler::PackArguments(args).ToJson()))
                .Add("Receivers", std::string("Others"));
            EXPECT_FALSE(Post<Tovaro::BaaS::ManualRPCResult>("network/rpc/manual.php", std::move(p)).isError);
        }
        void Status(int order, int correct, int wrong) { Send("p_status", {order, correct, wrong}); }
        void Leave() {
            if (room.empty()) return;
            Tovaro::BaaS::Parameters p;
            p.Add("Token", token).Add("Room", room);
            Post<Tovaro::BaaS::NetworkDisconnectResult>("network/rpc/disconnect.php", std::move(p));
            room.clear();
        }
        // The ids of a batch of questions it fetches, comma-separated.
        std::string FetchIds() {
            Tovaro::BaaS::Parameters p;
            p.Add("GameId", Tovaro::BaaS::API::GameName).Add("Token", token).Add("Order", 0).Add("Ids", std::string());
            auto r = Post<Tovaro::BaaS::GetQuestionsResult>("question/get.php", std::move(p));
            std::string ids;
            for (const auto& q : r.Questions) ids += (ids.empty() ? "" : ",") + std::to_string(q.Id);
            return ids;
        }
        // The last "q_ids" list it received.
        std::string LastIds() const {
            for (auto it = received.rbegin(); it != received.rend(); ++it)
                if (it->value("m", "") == "q_ids") return (*it)["psv"][0].get<std::string>();
            return {};
        }
        long Count(const std::string& method) const { return std::count(calls.begin(), calls.end(), method); }
    };
    // The peer is left behind at the end of the test; it must outlive the test body.
    Peer& NewPeer(const std::string& device) {
        Peer& peer = ownedPeers_.emplace_back();
        peers_.push_back(&peer);
        peer.f = this;
        Tovaro::BaaS::Parameters p;
        p.Add("GameId", Tovaro::BaaS::API::GameName).Add("CustomId", device);
        auto login = peer.Post<Tovaro::BaaS::LoginResult>("player/login_with_custom_id.php", std::move(p));
        EXPECT_FALSE(login.isError) << login.ErrorDescription;
        peer.token = login.Token;
        peer.id = login.PlayerID.empty() ? 0 : std::stoi(login.PlayerID);
        peer.baseId = login.BaseId.empty() ? 0 : std::stoi(login.BaseId);
        return peer;
    }
    std::string PeerDevice(const char* suffix) {
        return std::string("peer-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
    }

    // The client enters first (master), the peer joins, and the match's questions are
    // on their way; returns when the client's first question is open.
    void StartMatchAsMaster(Peer& peer, int factor = 1) {
        EnterRandom(factor);
        ASSERT_TRUE(Until([] { return NetworkHandler::Game::connected(); }));
        ASSERT_FALSE(peer.Join().isError);
        ASSERT_TRUE(Until([&] { return Match()->GameHasStarted; }));
        ASSERT_TRUE(QuestionOpen(1, 12));
    }

    std::vector<std::string> warnings;
    std::vector<std::string> infos;

private:
    std::size_t sink_ = 0;
    std::deque<Peer> ownedPeers_;
    std::vector<Peer*> peers_;
};
