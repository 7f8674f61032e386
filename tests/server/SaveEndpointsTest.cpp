// The cloud save, player data, timers and account saves of the backend, through the
// handler function over a real SQLite file and the manual clock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "server/store/SqlitePlayerStateStore.h"

namespace servertest {
namespace {

class PlayerStateFixture : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        api_->Context().config.catalogueFile = dir_.Path() / "catalogue.json";
        token_ = TokenOf("device-1");
    }

    nlohmann::json Post(const std::string& path, Fields fields, const std::string& token = {}) {
        fields.insert(fields.begin(), {"Token", token.empty() ? token_ : token});
        fields.insert(fields.begin(), {"GameId", "parvel_trip"});
        return Call(path, std::move(fields));
    }
    nlohmann::json Save(const std::string& value, const std::string& ver, const std::string& token = {}) {
        return Post("sync/save.php", {{"Value", value}, {"Ver", ver}}, token);
    }
    nlohmann::json Load(const std::string& token = {}) { return Post("sync/load.php", {}, token); }

    std::string token_;
};

using SaveEndpointsTest = PlayerStateFixture;

TEST_F(SaveEndpointsTest, SavesMergeKeyByKeyUnderTheVersionRule) {
    ExpectError(Load(), "missing", "");

    // A device that never synchronised sends 0; each later save sends the answer + 1.
    auto first = Save(R"({"int":{"gold":10, "gems":2}, "bool":{"remove_ads":false}})", "0");
    ExpectOk(first);
    EXPECT_EQ(first["Ver"], 0);
    auto second = Save(R"({"int":{"gold":25}, "string":{"gems":"many"}, "float":{"volume":0.5}})", "1");
    ExpectOk(second);
    EXPECT_EQ(second["Ver"], 1);

    auto loaded = Load();
    ExpectOk(loaded);
    EXPECT_EQ(loaded["Ver"], 1);
    // Every key ever saved, the latest value of each; a key that changed type moved.
    EXPECT_EQ(nlohmann::json::parse(loaded["Value"].get<std::string>()),
              nlohmann::json::parse(R"({"int":{"gold":25}, "float":{"volume":0.5},
                                        "bool":{"remove_ads":false}, "string":{"gems":"many"}})"));

    // A stale device (it saw version 0 and saves again with 1) and a fresh one are refused.
    for (const char* ver : {"1", "0", "5"}) {
        SCOPED_TRACE(ver);
        ExpectError(Save(R"({"int":{"gold":1}})", ver), "wrong", "Ver");
    }
    EXPECT_EQ(Load()["Value"], loaded["Value"]) << "a refused save changed the stored data";

    // Saves are the player's own.
    const std::string other = TokenOf("device-2");
    ExpectError(Load(other), "missing", "");
    ExpectOk(Save(R"({"int":{"gold":99}})", "7", other));
    EXPECT_EQ(Load(other)["Ver"], 7);
    EXPECT_EQ(Load()["Ver"], 1);
}

// A save whose reply was lost is sent again with its key: it is answered as the first
// time, changes nothing more, and the next save follows on. Without a key the old rule
// stands, and a key seen before does not let a save of an older version through.
TEST_F(SaveEndpointsTest, ASaveSentAgainWithItsKeyIsAnsweredAsTheFirstTime) {
    auto keyed = [&](const std::string& value, const std::string& ver, const std::string& key) {
        return Post("sync/save.php", {{"Value", value}, {"Ver", ver}, {"SaveKey", key}});
    };
    EXPECT_EQ(keyed(R"({"int":{"gold":1}})", "0", "k-first")["Ver"], 0);
    EXPECT_EQ(keyed(R"({"int":{"gold":2}})", "1", "k-second")["Ver"], 1);
    // The same again (as the device sent it before it heard back): the same answer.
    const auto again = keyed(R"({"int":{"gold":2}})", "1", "k-second");
    EXPECT_FALSE(again.value("isError", true)) << again.dump();
    EXPECT_EQ(again["Ver"], 1);
    EXPECT_EQ(Load()["Ver"], 1);
    // Another key, or no key, on the stored version is still a conflict; so is an old key.
    ExpectError(keyed(R"({"int":{"gold":3}})", "1", "k-other"), "wrong", "Ver");
    ExpectError(Save(R"({"int":{"gold":3}})", "1"), "wrong", "Ver");
    ExpectError(keyed(R"({"int":{"gold":3}})", "0", "k-first"), "wrong", "Ver");
    EXPECT_EQ(keyed(R"({"int":{"gold":4}})", "2", "k-third")["Ver"], 2);
    EXPECT_EQ(Load()["Value"], R"({"int":{"gold":4}})");
    ExpectError(keyed(R"({"int":{"gold":5}})", "3", std::string(65, 'k')), "wrong", "SaveKey");
    ExpectError(keyed(R"({"int":{"gold":5}})", "3", "a\nb"), "wrong", "SaveKey");
}

TEST_F(SaveEndpointsTest, BadSavesAreRefusedAndChangeNothing) {
    ExpectOk(Save(R"({"int":{"gold":1}})", "0"));
    const struct {
        Fields fields;
        std::string type, parameter;
    } cases[] = {
        {{{"Ver", "1"}}, "missing", "Value"},
        {{{"Value", R"({"int":{"a":1}})"}}, "missing", "Ver"},
        {{{"Value", R"({"int":{"a":1}})"}, {"Ver", "one"}}, "wrong", "Ver"},
        {{{"Value", R"({"int":{"a":1}})"}, {"Ver", "-1"}}, "wrong", "Ver"},
        {{{"Value", "{not json"}, {"Ver", "1"}}, "wrong", "Value"},
        {{{"Value", R"({"long":{"a":1}})"}, {"Ver", "1"}}, "wrong", "Value"},
        {{{"Value", R"({"int":{"a":[1]}})"}, {"Ver", "1"}}, "wrong", "Value"},
        // Whole numbers are the game's 32-bit ones; a group or key said twice is ambiguous.
        {{{"Value", R"({"int":{"a":1.5}})"}, {"Ver", "1"}}, "wrong", "Value"},
        {{{"Value", R"({"int":{"a":1.2e29}})"}, {"Ver", "1"}}, "wrong", "Value"},
        {{{"Value", R"({"int":{"a":120000000000000000000000000000}})"}, {"Ver", "1"}}, "wrong", "Value"},
        {{{"Value", R"({"int":{"a":2147483648}})"}, {"Ver", "1"}}, "wrong", "Value"},
        {{{"Value", R"({"int":{"a":"7"}})"}, {"Ver", "1"}}, "wrong", "Value"},
        {{{"Value", R"({"int":{"a":1},"int":{"b":2}})"}, {"Ver", "1"}}, "wrong", "Value"},
        {{{"Value", R"({"int":{"a":1,"a":2}})"}, {"Ver", "1"}}, "wrong", "Value"},
        // Found by fuzzing: the JSON parser stopped at a NUL byte and took what came before.
        {{{"Value", std::string(R"({"int":{"a":1}})") + '\0' + "anything"}, {"Ver", "1"}}, "wrong", "Value"},
        {{{"Value", R"({"string":{"a":")" + std::string(50 * 1024, 'x') + "\"}}"}, {"Ver", "1"}}, "too_large",
         "Value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + "/" + c.parameter);
        ExpectError(Post("sync/save.php", c.fields), c.type, c.parameter);
    }
    auto loaded = Load();
    EXPECT_EQ(loaded["Ver"], 0);
    EXPECT_EQ(loaded["Value"], R"({"int":{"gold":1}})");
    // The edges of the range still pass, and one name may appear in two objects.
    ExpectOk(Save(R"({"int":{"lo":-2147483648,"hi":2147483647},"string":{"x":"y"},"bool":{"x2":true}})", "1"));
    ExpectError(Call("sync/load.php", {{"GameId", "parvel_trip"}}), "missing", "Token");
}

TEST_F(SaveEndpointsTest, ConcurrentSavesOfOneVersionLetExactlyOneThrough) {
    ExpectOk(Save(R"({"int":{"n":0}})", "0"));
    constexpr int kWriters = 8;
    std::atomic<int> accepted{0}, refused{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([&, i] {
            server::Request request;
            request.path = "sync/save.php";
            request.fields = {{"a", "b"}, {"GameId", "parvel_trip"}, {"Token", token_},
                              {"Value", R"({"int":{"n":)" + std::to_string(i + 1) + "}}"}, {"Ver", "1"}};
            const auto reply = nlohmann::json::parse(api_->Handle(request).body);
            (reply.value("isError", true) ? refused : accepted)++;
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(refused.load(), kWriters - 1);
    EXPECT_EQ(Load()["Ver"], 1);
}

TEST_F(SaveEndpointsTest, TimersRunOnTheServersClock) {
    auto started = Post("player/timer/start.php", {{"Name", "chest"}, {"Duration", "60"}});
    ExpectOk(started);
    EXPECT_EQ(started["Duration"], 60);
    EXPECT_EQ(started["StartTime"], now_);
    ExpectError(Post("player/timer/start.php", {{"Name", "chest"}, {"Duration", "60"}}), "already_requested", "Name");

    now_ += 59;
    ExpectError(Post("player/timer/checkin.php", {{"Name", "chest"}}), "wrong_request", "Name");
    now_ += 1;
    ExpectOk(Post("player/timer/checkin.php", {{"Name", "chest"}}));
    ExpectError(Post("player/timer/checkin.php", {{"Name", "chest"}}), "request_not_found", "Name");
    ExpectOk(Post("player/timer/start.php", {{"Name", "chest"}, {"Duration", "60"}}));

    for (const char* duration : {"0", "-5", "ten", "99999999999"}) {
        SCOPED_TRACE(duration);
        ExpectError(Post("player/timer/start.php", {{"Name", "other"}, {"Duration", duration}}), "wrong", "Duration");
    }
    ExpectError(Post("player/timer/start.php", {{"Duration", "5"}}), "missing", "Name");
}

TEST_F(SaveEndpointsTest, PlayerDataAndAccountSavesAreKeptPerPlayer) {
    auto set = Post("player/data/set.php", {{"Data", R"({"castle_node":"node_2_4", "persoal_score":35})"}});
    ExpectOk(set);
    EXPECT_EQ(set["Player"]["Data"]["castle_node"], "node_2_4");
    EXPECT_FALSE(set["Player"]["Id"].get<std::string>().empty());
    auto got = Post("player/data/get.php", {});
    EXPECT_EQ(got["Data"]["castle_node"], "node_2_4");
    EXPECT_EQ(got["Data"]["persoal_score"], 35.0);
    for (const std::string& bad : {std::string("[1]"), std::string("{\"castle_node\":5}"),
                                  std::string("{\"persoal_score\":\"high\"}"), std::string("nope"),
                                  std::string("{}\0{\"castle_node\":5}", 20)}) {
        SCOPED_TRACE(bad);
        ExpectError(Post("player/data/set.php", {{"Data", bad}}), "wrong", "Data");
    }

    ExpectError(Post("player/save/get.php", {{"Type", "slot1"}}), "missing", "Type");
    ExpectOk(Post("player/save/update.php", {{"Type", "slot1"}, {"Value", "abc"}}));
    now_ += 10;
    ExpectOk(Post("player/save/update.php", {{"Type", "slot1"}, {"Value", "def"}}));
    auto slot = Post("player/save/get.php", {{"Type", "slot1"}});
    EXPECT_EQ(slot["Value"], "def");
    EXPECT_EQ(slot["LastUpdated"], "2027-01-15T08:00:10Z");
    ExpectError(Post("player/save/get.php", {{"Type", "slot1"}}, TokenOf("device-2")), "missing", "Type");
}

// A backend killed in the middle of saves: every save rewrites all its keys with one
// round number, so a half-written save would show as keys of different rounds.
TEST_F(SaveEndpointsTest, AServerKilledMidSaveKeepsAWholeSave) {
    auto payload = [](int round) {
        nlohmann::json value = {{"int", nlohmann::json::object()}, {"string", nlohmann::json::object()}};
        for (int k = 0; k < 40; ++k) value["int"]["k" + std::to_string(k)] = round;
        value["string"]["pad"] = std::to_string(round) + std::string(20000, static_cast<char>('a' + round % 26));
        return value.dump();
    };
    const int killAfter[] = {0, 1, 2, 4, 7, 11};
    for (int child = 0; child < static_cast<int>(std::size(killAfter)); ++child) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A server of its own over the same file, as a restarted process would be.
            ::close(progress[0]);
            auto stores = server::OpenStores(location_);
            if (!stores) ::_exit(3);
            server::Api api(*stores->storage, bank_, server::ApiConfig{});
            api.Context().config.playerState = std::move(stores->playerState);
            api.Context().now = [] { return std::int64_t{1'800'000'000}; };
            auto post = [&](const std::string& path, Fields fields) {
                server::Request request;
                request.path = path;
                request.fields = {{"a", "b"}, {"GameId", "parvel_trip"}, {"Token", token_}};
                for (auto& f : fields) request.fields.push_back(std::move(f));
                return nlohmann::json::parse(api.Handle(request).body);
            };
            const auto held = post("sync/load.php", {});
            std::int64_t ver = held.value("isError", false) ? 0 : held["Ver"].get<std::int64_t>() + 1;
            for (int i = 0; i < 10000; ++i) {
                const auto reply = post("sync/save.php", {{"Value", payload(child * 100 + i)}, {"Ver", std::to_string(ver)}});
                if (reply.value("isError", true)) ::_exit(4);
                ver = reply["Ver"].get<std::int64_t>() + 1;
                const char tick = 1;
                if (::write(progress[1], &tick, 1) != 1) ::_exit(5);
            }
            ::_exit(0);
        }
        ::close(progress[1]);
        char tick;
        for (int seen = 0; seen < killAfter[child] && ::read(progress[0], &tick, 1) == 1; ++seen) {
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(progress[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself: " << status;
    }

    const auto loaded = Load();
    ExpectOk(loaded);
    const auto value = nlohmann::json::parse(loaded["Value"].get<std::string>());
    std::set<int> rounds;
    for (const auto& [key, round] : value["int"].items()) rounds.insert(round.get<int>());
    ASSERT_EQ(value["int"].size(), 40u);
    ASSERT_EQ(rounds.size(), 1u) << "keys of different saves were mixed";
    EXPECT_EQ(value["string"]["pad"], nlohmann::json::parse(payload(*rounds.begin()))["string"]["pad"]);
    // And saving goes on from the version it holds.
    ExpectOk(Save(payload(999), std::to_string(loaded["Ver"].get<std::int64_t>() + 1)));
}

TEST_F(SaveEndpointsTest, SqlLookingTextIsKeptAsPlainText) {
    const std::string quote = "x'); DELETE FROM cloud_saves;--";
    const std::string payload = R"({"string":{")" + quote + R"(":")" + quote + R"("}})";
    ExpectOk(Save(payload, "0"));
    EXPECT_EQ(Load()["Value"], payload);
    ExpectOk(Post("player/save/update.php", {{"Type", quote}, {"Value", quote}}));
    EXPECT_EQ(Post("player/save/get.php", {{"Type", quote}})["Value"], quote);
    ExpectError(Post("player/save/get.php", {{"Type", "' OR '1'='1"}}), "missing", "Type");
    ExpectOk(Post("player/data/set.php", {{"Data", R"({"castle_node":")" + quote + R"("})"}}));
    EXPECT_EQ(Post("player/data/get.php", {})["Data"]["castle_node"], quote);
    // Another player's data is untouched by any of it.
    EXPECT_EQ(Load(TokenOf("device-2")).value("ErrorType", ""), "missing");
}

}  // namespace
}  // namespace servertest
