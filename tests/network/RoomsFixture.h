#pragma once
// The multiplayer client on a manual clock against the reference backend on a loopback
// port. The backend's room clock moves with the engine's, so its 10-second drop happens
// in driven time. The client's multiplayer state is one per process, so the second
// player is a raw HTTP peer: the same backend requests, with its own login token.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "modules/baas/API.h"
#include "modules/baas/ReplyReader.h"
#include "modules/core/TovaroManager.h"
#include "network/Game.h"
#include "network/RPCHandler.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Profile.h"
#include "server/Log.h"
#include "support/CountedRoute.h"
#include "server/Server.h"

namespace networktest {

using namespace Tovaro::BaaS;
using NetworkHandler::Game;
using NetworkHandler::Player;
using NetworkHandler::RPCHandler;

class RoomsFixture : public ::testing::Test {
protected:
    engine::Engine engine{ManualClock()};
    server::Server backend;
    std::atomic<std::int64_t> serverMs{1'000'000};

    static engine::EngineOptions ManualClock() {
        engine::EngineOptions options;
        options.manualClock = true;
        return options;
    }

    void SetUp() override {
        static const bool profile = [] {
            platform::Profile::UseDir(std::filesystem::temp_directory_path() /
                                      ("qilaa-network-test-" + std::to_string(::getpid())));
            return true;
        }();
        (void)profile;
        server::Log::SetVerbose(false);
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("qilaa-network-test-data-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        server::ServerOptions options;
        options.dataDir = dataDir_;
        options.threads = 2;
        options.sandbox = true;
        options.api.rooms.clockMs = [this] { return serverMs.load(); };
        ASSERT_TRUE(backend.Start(options)) << backend.Error();

        Tovaro::TovaroManager::RegisterTemplate(engine.Scenes());
        engine.Scenes().RegisterScene("main", [](engine::Scene&) {});
        engine.Scenes().LoadScene("main");
        engine.Step(0);
        ASSERT_TRUE(API::SetBaseURL(backend.BaseUrl()));
        sink_ = platform::Log::AddSink([this](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Warning) warnings.emplace_back(line);
            infos.emplace_back(line);
        });
    }
    void TearDown() override {
        platform::Log::RemoveSink(sink_);
        // Out of any room before the backend goes; the engine (and with it the whole
        // multiplayer state) goes with the fixture.
        Game::Initialize();
        backend.Stop();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // One frame of game time; the backend's room clock moves with it.
    void Step(double seconds) {
        serverMs += static_cast<std::int64_t>(seconds * 1000);
        engine.Step(seconds);
    }
    // Frames of 1/20 s until done() holds, at most maxSeconds of driven time. Between
    // frames it waits briefly for the loopback sockets, so the bound is also real time.
    bool Pump(const std::function<bool()>& done, double maxSeconds = 5) {
        for (double t = 0; t < maxSeconds; t += 0.05) {
            Step(0.05);
            if (done()) return true;
            platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Lets every transfer under way finish without moving time. A request made just now
    // starts its transfer in the next frame, so one frame runs before the first look.
    void Settle() {
        engine.Step(0);
        for (int i = 0; i < 400 && platform::HttpClient::Default().Running() > 0; ++i) {
            engine.Step(0);
            platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(5));
        }
        engine.Step(0);
    }

    // Logs the client in and sets its multiplayer identity, as the game state does.
    void LoginClient(const std::string& device) {
        std::optional<LoginResult> got;
        LoginWithCustomIDRequest request;
        request.CustomId = device;
        API::LoginWithCustomID(request, [&](const LoginResult& r) { got = r; });
        ASSERT_TRUE(Pump([&] { return got.has_value(); }));
        ASSERT_FALSE(got->isError) << got->ErrorDescription;
        Game::player() = Player{std::stoi(got->BaseId), std::stoi(got->PlayerID), got->DisplayName, got->Avatar,
                              got->Rank, false};
    }

    std::optional<JoinRoomResult> JoinClient(std::optional<std::string> name = std::nullopt) {
        std::optional<JoinRoomResult> got;
        JoinRoomRequest request;
        request.RoomName = std::move(name);
        Game::JoinRoom(request, [&](const JoinRoomResult& r) { got = r; });
        EXPECT_TRUE(Pump([&] { return got.has_value(); }));
        return got;
    }

    // The second player: the backend's requests posted directly, with its own token.
    struct Peer {
        RoomsFixture* f = nullptr;
        std::string token;
        int32_t id = 0;
        std::string room;

        template <class T>
        T Post(const std::string& path, Parameters p) {
            const std::string url = API::BaseURL + path;
            auto transfer = platform::HttpClient::Default().PostForm(url, p.ToForm(), std::chrono::seconds(12));
            for (int i = 0; i < 2000 && !transfer->Done(); ++i) {
                f->engine.Step(0);
                platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(2));
            }
            EXPECT_TRUE(transfer->Done()) << path;
            return ReadReply<T>(transfer->Response(), url);
        }
        JoinRoomResult Join(std::optional<std::string> name = std::nullopt) {
            Parameters p;
            p.Add("GameId", API::GameName).Add("Token", token).Add("MaxPlayers", 2).Add("RoomName", name).Add("Factor", 1);
            auto r = Post<JoinRoomResult>("network/join_room.php", std::move(p));
            if (!r.isError) room = r.Token;
            return r;
        }
        RPCCheckResult Check(std::optional<std::string> inRoom = std::nullopt) {
            Parameters p;
            p.Add("GameId", API::GameName).Add("Token", token).Add("Room", inRoom ? *inRoom : room);
            return Post<RPCCheckResult>("network/rpc/check.php", std::move(p));
        }
        ManualRPCResult Send(const std::string& method, const std::string& receivers,
                             const std::vector<NetworkHandler::RPCArgument>& args = {},
                             std::optional<std::string> inRoom = std::nullopt) {
            Parameters p;
            p.Add("Token", token)
                .Add("Room", inRoom ? *inRoom : room)
                .Add("MethodName", method)
                .Add("Params", NetworkHandler::PackArguments(args).ToJson())
                .Add("Receivers", receivers);
            return Post<ManualRPCResult>("network/rpc/manual.php", std::move(p));
        }
    };
    Peer NewPeer(const std::string& device) {
        Peer peer{this, {}, 0, {}};
        Parameters p;
        p.Add("GameId", API::GameName).Add("CustomId", device);
        auto login = peer.Post<LoginResult>("player/login_with_custom_id.php", std::move(p));
        EXPECT_FALSE(login.isError) << login.ErrorDescription;
        peer.token = login.Token;
        peer.id = login.PlayerID.empty() ? 0 : std::stoi(login.PlayerID);
        return peer;
    }

    // Counts the posts to one path as the backend gets them; they are served as usual.
    std::shared_ptr<testsupport::CountedRoute> CountPosts(const std::string& path) {
        return testsupport::CountRequests(*backend.GetApi(), path);
    }

    bool Logged(const std::string& line) const {
        return std::find(infos.begin(), infos.end(), line) != infos.end();
    }

    std::vector<std::string> warnings;
    std::vector<std::string> infos;

private:
    std::filesystem::path dataDir_;
    std::size_t sink_ = 0;
};

}  // namespace networktest
