// The cluster of scripts/cluster (PostgreSQL, Redis, three servers, HAProxy) as players
// meet it: run by `make test-cluster` through `scripts/cluster test`, which sets
// QILAA_CLUSTER_DIR; skipped without it. Processes are killed and restarted through the
// script, so every failure here is one a real deployment would see.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "support/FormEncode.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using nlohmann::json;

std::string ClusterDir() {
    const char* dir = std::getenv("QILAA_CLUSTER_DIR");
    return dir ? dir : "";
}

// NAME=VALUE lines of DIR/env (values in single quotes or bare).
std::map<std::string, std::string> ReadEnv() {
    std::map<std::string, std::string> out;
    std::ifstream in(ClusterDir() + "/env");
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
        out[line.substr(0, eq)] = value;
    }
    return out;
}

// Runs the cluster script on this cluster: "kill 2", "restart 2".
void Script(const std::string& words) {
    const std::string command =
        std::string(std::getenv("QILAA_CLUSTER_SCRIPT")) + " " + words.substr(0, words.find(' ')) + " '" +
        ClusterDir() + "' " + words.substr(words.find(' ') + 1);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Form posts to one port over a kept-alive connection, made again when it breaks, from
// 127.0.0.1 or another loopback address (each player of a test its own, as players come
// from their own addresses). A reply is the JSON object, or nullopt when no answer came
// (the process died).
class Client {
public:
    explicit Client(int port, std::string from = "127.0.0.1") : port_(port), from_(std::move(from)) {}
    // Sent with every request, as a player could.
    void ClaimForwardedFor(std::string address) { forwardedFor_ = std::move(address); }
    std::optional<json> Post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) {
        std::string body = "a=b&" + testsupport::FormEncode(fields);
        for (int attempt = 0; attempt < 2; ++attempt) {
            beast::error_code ec;
            if (!socket_ || !socket_->is_open()) {
                socket_ = std::make_unique<tcp::socket>(ioc_, tcp::v4());
                socket_->bind(tcp::endpoint(asio::ip::make_address(from_), 0), ec);
                if (ec) return std::nullopt;
                socket_->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)), ec);
                if (ec) return std::nullopt;
                timeval tv{20, 0};
                setsockopt(socket_->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            }
            http::request<http::string_body> req{http::verb::post, "/api/" + path, 11};
            req.set(http::field::host, "127.0.0.1");
            req.set(http::field::content_type, "application/x-www-form-urlencoded");
            if (!forwardedFor_.empty()) req.set("X-Forwarded-For", forwardedFor_);
            req.body() = body;
            req.prepare_payload();
            http::write(*socket_, req, ec);
            http::response<http::string_body> res;
            if (!ec) http::read(*socket_, buffer_, res, ec);
            if (ec) {
                socket_.reset();
                buffer_.clear();
                if (attempt == 0) continue;  // a kept-alive connection the server had closed
                return std::nullopt;
            }
            if (!res.keep_alive()) socket_.reset();
            lastStatus_ = res.result_int();
            auto parsed = json::parse(res.body(), nullptr, false);
            if (!parsed.is_object()) return std::nullopt;
            return parsed;
        }
        return std::nullopt;
    }

    // The HTTP status of the last answer.
    unsigned LastStatus() const { return lastStatus_; }

private:
    int port_;
    std::string from_, forwardedFor_;
    unsigned lastStatus_ = 0;
    asio::io_context ioc_;
    std::unique_ptr<tcp::socket> socket_;
    beast::flat_buffer buffer_;
};

// A loopback address of player `n`'s own.
std::string PlayerAddress(int n) { return "127.0.1." + std::to_string(n + 1); }

struct Player {
    std::string token, id;
};

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (ClusterDir().empty()) GTEST_SKIP() << "no cluster (run through `make test-cluster`)";
        env_ = ReadEnv();
    }
    int Port(const std::string& name) { return std::stoi(env_.at(name)); }
    Player Login(Client& c, const std::string& device) {
        auto r = c.Post("player/login_with_custom_id.php", {{"GameId", "parvel_trip"}, {"CustomId", device}});
        EXPECT_TRUE(r && !(*r)["isError"].get<bool>()) << (r ? r->dump() : "no answer");
        return r ? Player{(*r).value("Token", ""), (*r).value("PlayerID", "")} : Player{};
    }
    std::string Join(Client& c, const Player& p, const std::string& room) {
        auto r = c.Post("network/join_room.php", {{"GameId", "parvel_trip"}, {"Token", p.token}, {"MaxPlayers", "2"},
                                                  {"RoomName", room}, {"Factor", "1"}});
        EXPECT_TRUE(r && !(*r)["isError"].get<bool>()) << (r ? r->dump() : "no answer");
        return r ? r->value("Token", "") : "";
    }
    bool Send(Client& c, const Player& p, const std::string& room, int n) {
        const std::string params = R"({"Types":["System.Int32"],"Values":[")" + std::to_string(n) + R"("]})";
        auto r = c.Post("network/rpc/manual.php", {{"Token", p.token}, {"Room", room}, {"MethodName", "Step"},
                                                   {"Params", params}, {"Receivers", "Others"}});
        return r && !(*r)["isError"].get<bool>();
    }
    // The "manual" calls a check hands out, as their first parameter; other events as -1.
    std::vector<int> Check(Client& c, const Player& p, const std::string& room) {
        auto r = c.Post("network/rpc/check.php", {{"GameId", "parvel_trip"}, {"Token", p.token}, {"Room", room}});
        std::vector<int> out;
        if (!r || (*r)["isError"].get<bool>()) return out;
        for (const auto& item : (*r)["RPCs"]) {
            if (item["Type"] != "manual") continue;
            const auto call = json::parse(item["Value"].get<std::string>());
            out.push_back(std::stoi(call["psv"][0].get<std::string>()));
        }
        return out;
    }
    std::map<std::string, std::string> env_;
};

TEST_F(ClusterTest, TwoPlayersOnDifferentProcessesExchangeCallsOnceEachAndInOrder) {
    Client one(Port("PORT_1")), two(Port("PORT_2"));
    const Player a = Login(one, "cluster-a"), b = Login(two, "cluster-b");
    const std::string room = Join(one, a, "pair-1");
    ASSERT_EQ(Join(two, b, "pair-1"), room);
    constexpr int kCalls = 100;
    std::vector<int> atB, atA;
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_TRUE(Send(one, a, room, i));
        ASSERT_TRUE(Send(two, b, room, 1000 + i));
        if (i % 7 == 0) {
            for (int n : Check(two, b, room)) atB.push_back(n);
            for (int n : Check(one, a, room)) atA.push_back(n);
        }
    }
    for (int n : Check(two, b, room)) atB.push_back(n);
    for (int n : Check(one, a, room)) atA.push_back(n);
    ASSERT_EQ(atB.size(), static_cast<std::size_t>(kCalls));
    ASSERT_EQ(atA.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(atB[i], i);
        EXPECT_EQ(atA[i], 1000 + i);
    }
}

// Fifty players save through HAProxy, each save sent until it is acknowledged (again
// with its SaveKey after an answer that never came), while server 2 is killed -9 and
// started again. Every acknowledged save is the one stored, whole.
TEST_F(ClusterTest, ASaveBurstLosesNothingWhenAServerIsKilledAndRestarted) {
    constexpr int kPlayers = 50, kSaves = 12;
    std::atomic<int> acknowledged{0};
    std::vector<int> last(kPlayers, -1);
    std::atomic<bool> failed{false};
    auto payload = [](int player, int v) {
        // A value long enough to span packets, tied to its version throughout.
        std::string blob;
        for (int i = 0; i < 64; ++i) blob += std::to_string(player) + "." + std::to_string(v) + ";";
        return json{{"int", {{"v", v}}}, {"string", {{"blob", blob}}}}.dump();
    };
    std::vector<std::thread> players;
    for (int p = 0; p < kPlayers; ++p) {
        players.emplace_back([&, p] {
            Client front(Port("FRONT_PORT"), PlayerAddress(p));
            Player me = Login(front, "saver-" + std::to_string(p));
            for (int v = 0; v < kSaves && !failed; ++v) {
                bool done = false;
                for (int attempt = 0; attempt < 40 && !done; ++attempt) {
                    auto r = front.Post("sync/save.php", {{"GameId", "parvel_trip"}, {"Token", me.token},
                                                          {"Value", payload(p, v)}, {"Ver", std::to_string(v)},
                                                          {"SaveKey", "k" + std::to_string(p) + "-" + std::to_string(v)}});
                    if (r && !(*r)["isError"].get<bool>()) {
                        done = (*r)["Ver"].get<int>() == v;
                        if (!done) failed = true;
                    } else if (r && (*r).value("ErrorType", "") == "wrong") {
                        failed = true;  // a version refused: something was lost or applied twice
                        ADD_FAILURE() << "player " << p << " save " << v << ": " << r->dump();
                        return;
                    } else {
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                }
                if (!done) {
                    failed = true;
                    ADD_FAILURE() << "player " << p << " save " << v << " never acknowledged";
                    return;
                }
                last[p] = v;
                ++acknowledged;
            }
        });
    }
    while (acknowledged < kPlayers * 3 && !failed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Script("kill 2");
    while (acknowledged < kPlayers * 7 && !failed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Script("restart 2");
    for (auto& t : players) t.join();
    ASSERT_FALSE(failed);
    for (int p = 0; p < kPlayers; ++p) {
        Client check(Port("PORT_2"), PlayerAddress(p));  // the restarted process reads what the others wrote
        Player me = Login(check, "saver-" + std::to_string(p));
        auto r = check.Post("sync/load.php", {{"GameId", "parvel_trip"}, {"Token", me.token}});
        ASSERT_TRUE(r && !(*r)["isError"].get<bool>());
        EXPECT_EQ((*r)["Ver"].get<int>(), last[p]);
        EXPECT_EQ(json::parse((*r)["Value"].get<std::string>()), json::parse(payload(p, last[p]))) << p;
    }
}

// Both players talk to server 3 until it dies; the room goes on through HAProxy.
TEST_F(ClusterTest, ARoomOutlivesTheProcessItsPlayersLastTalkedTo) {
    Client three(Port("PORT_3"));
    const Player a = Login(three, "survivor-a"), b = Login(three, "survivor-b");
    const std::string room = Join(three, a, "survive-1");
    ASSERT_EQ(Join(three, b, "survive-1"), room);
    ASSERT_TRUE(Send(three, a, room, 1));
    Script("kill 3");
    Client front(Port("FRONT_PORT"));
    ASSERT_TRUE(Send(front, a, room, 2));
    std::vector<int> got;
    for (int turn = 0; turn < 20 && got.size() < 2; ++turn)
        for (int n : Check(front, b, room)) got.push_back(n);
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    ASSERT_TRUE(Send(front, b, room, 3));
    EXPECT_EQ(Check(front, a, room), std::vector<int>{3});
    Script("restart 3");
}

// The servers trust HAProxy's address, so each player address has its own limits (one
// count for the three processes, through Redis), whatever a player writes into
// X-Forwarded-For itself and whether it comes through HAProxy or not.
TEST_F(ClusterTest, PlayersBehindTheBalancerAreLimitedByTheirOwnAddresses) {
    Client first(Port("FRONT_PORT"), "127.0.0.2"), second(Port("FRONT_PORT"), "127.0.0.3");
    auto newAccount = [](Client& c, const std::string& device) {
        auto r = c.Post("player/login_with_custom_id.php", {{"GameId", "parvel_trip"}, {"CustomId", device}});
        EXPECT_TRUE(r) << "no answer";
        return r && !(*r)["isError"].get<bool>();
    };
    // New accounts from one address: 30 at once (the default), then one every 20 s.
    int created = 0;
    while (created < 40 && newAccount(first, "limited-a-" + std::to_string(created))) ++created;
    ASSERT_GE(created, 30);
    ASSERT_LT(created, 40) << "three processes, each with its own count";
    EXPECT_EQ(first.LastStatus(), 429u);
    EXPECT_TRUE(newAccount(second, "limited-b"));
    first.ClaimForwardedFor("127.0.0.9");
    EXPECT_FALSE(newAccount(first, "limited-a-spoofed"));
    EXPECT_EQ(first.LastStatus(), 429u);
    Client direct(Port("PORT_1"), "127.0.0.2");
    direct.ClaimForwardedFor("127.0.0.9");
    EXPECT_FALSE(newAccount(direct, "limited-a-direct"));
    EXPECT_EQ(direct.LastStatus(), 429u);
    EXPECT_TRUE(newAccount(second, "limited-b-2"));
}

}  // namespace
