// The cloud save, player data, timers and account saves of the backend, through the
// handler function over a real SQLite file and the manual clock.
#include <gtest/gtest.h>

#include <atomic>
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
        auto opened = server::SqlitePlayerStateStore::Open(dir_.Path() / "qilaa.db");
        ASSERT_TRUE(opened) << opened.Error();
        api_->Context().config.playerState = std::move(*opened);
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
    for (const char* bad : {"[1]", "{\"castle_node\":5}", "{\"persoal_score\":\"high\"}", "nope"}) {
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
