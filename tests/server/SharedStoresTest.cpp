// The stores several server processes share: two independent store sets (two pools of
// connections, as two processes have) over one PostgreSQL schema, and two room stores
// over one Redis. Each runs only beside the throw-away servers of scripts/with-services.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "server/api/RedisBuckets.h"
#include "server/model/RedisPipeline.h"
#include "server/store/Migrations.h"

namespace servertest {
namespace {

bool HasPostgres() { return std::getenv("QILAA_TEST_POSTGRES") != nullptr; }
bool HasRedis() { return std::getenv("QILAA_TEST_REDIS") != nullptr; }

// The events of a check, none when it was refused.
std::vector<server::RoomEvent> Events(server::RoomOutcome<std::vector<server::RoomEvent>> checked) {
    auto* events = std::get_if<std::vector<server::RoomEvent>>(&checked);
    return events ? std::move(*events) : std::vector<server::RoomEvent>{};
}

class SharedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasPostgres()) GTEST_SKIP() << "no throw-away PostgreSQL (run through scripts/with-services)";
        where_ = TestStoreLocation(dir_);
    }
    server::StoreSet Open() {
        auto opened = server::OpenStores(where_);
        EXPECT_TRUE(opened) << opened.Error();
        return opened ? std::move(*opened) : server::StoreSet{};
    }
    TempDir dir_;
    server::StoreLocation where_;
};

TEST_F(SharedDatabaseTest, ProcessesOpeningTogetherMigrateOnceAndShareEveryAccount) {
    std::vector<server::StoreSet> processes(4);
    {
        std::vector<std::thread> opening;
        for (auto& p : processes) opening.emplace_back([&] { p = Open(); });
        for (auto& t : opening) t.join();
    }
    for (const auto& p : processes) ASSERT_TRUE(p.storage);
    EXPECT_EQ(StoredText(where_, "SELECT CAST(MAX(version) AS TEXT) FROM schema_version"),
              std::to_string(server::LatestSchemaVersion()));
    EXPECT_EQ(StoredText(where_, "SELECT CAST(COUNT(*) AS TEXT) FROM schema_version"),
              std::to_string(server::LatestSchemaVersion()));

    // One new device logging in on every process at once is one account.
    std::vector<std::int64_t> ids(processes.size());
    std::vector<std::thread> logins;
    for (std::size_t i = 0; i < processes.size(); ++i)
        logins.emplace_back([&, i] {
            server::TokenRecord token{"hash-" + std::to_string(i), 2'000'000'000};
            auto login = processes[i].storage->DeviceLogin({"device-1", "", "2", "ar", "android"}, token, 100);
            ASSERT_TRUE(login) << login.Error();
            ids[i] = login->account.id;
        });
    for (auto& t : logins) t.join();
    EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), 1u);
    // A session opened on one process is found on every other.
    auto session = processes[3].storage->FindSession("hash-0", 200);
    ASSERT_TRUE(session && *session);
    EXPECT_EQ((*session)->accountId, ids[0]);
}

TEST_F(SharedDatabaseTest, SessionsAProcessKeepsAnswerAsTheDatabaseDoes) {
    auto a = Open(), b = Open();
    ASSERT_TRUE(a.storage && b.storage);
    auto device = a.storage->DeviceLogin({"device-1", "", "2", "ar", "android"}, {"device-token", 1'000}, 100);
    ASSERT_TRUE(device) << device.Error();
    const std::int64_t deviceId = device->account.id;
    auto social = a.storage->SocialLogin({"profile-1", "", "سارة"}, deviceId, {"social-token", 1'000}, 100);
    ASSERT_TRUE(social) << social.Error();
    auto accountOf = [](server::Storage& s, std::string_view hash, std::int64_t now) -> std::int64_t {
        auto found = s.FindSession(hash, now);
        EXPECT_TRUE(found) << found.Error();
        return found && *found ? (*found)->accountId : 0;
    };
    // Both processes read (and keep) both sessions.
    for (auto* s : {a.storage.get(), b.storage.get()}) {
        EXPECT_EQ(accountOf(*s, "device-token", 200), deviceId);
        EXPECT_EQ(accountOf(*s, "social-token", 200), social->account.id);
    }
    // A social logout on one process is seen at once on the other.
    ASSERT_TRUE(a.storage->EndSocialSession("social-token"));
    EXPECT_EQ(accountOf(*b.storage, "social-token", 201), deviceId);
    // A kept session still expires on time.
    EXPECT_EQ(accountOf(*b.storage, "device-token", 1'000), 0);
}

TEST_F(SharedDatabaseTest, OfManyProcessesSavingOneVersionExactlyOneIsAccepted) {
    auto a = Open(), b = Open();
    ASSERT_TRUE(a.storage && b.storage);
    auto login = a.storage->DeviceLogin({"device-1", "", "2", "ar", "android"}, {"h", 2'000'000'000}, 100);
    ASSERT_TRUE(login);
    const std::int64_t id = login->account.id;
    auto keep = [](std::string payload) {
        return [payload](const std::optional<server::CloudSave>&) { return std::optional<std::string>(payload); };
    };
    for (std::int64_t version = 0; version < 5; ++version) {
        // Eight saves of the same next version, half through each process, the first
        // save of all (version 0) with nothing stored yet.
        std::atomic<int> saved{0}, refused{0};
        std::vector<std::thread> savers;
        for (int i = 0; i < 8; ++i)
            savers.emplace_back([&, i] {
                auto& store = *(i % 2 ? a : b).playerState;
                const auto expected = version == 0 ? std::nullopt : std::optional<std::int64_t>(version);
                auto outcome = store.StoreCloudSave(id, expected, version + 1, keep("p" + std::to_string(i)), 100, "");
                ASSERT_TRUE(outcome) << outcome.Error();
                (*outcome == server::CloudSaveOutcome::Saved ? saved : refused)++;
            });
        for (auto& t : savers) t.join();
        EXPECT_EQ(saved.load(), 1) << "version " << version + 1;
        EXPECT_EQ(refused.load(), 7);
        auto stored = b.playerState->LoadCloudSave(id);
        ASSERT_TRUE(stored && *stored);
        EXPECT_EQ((*stored)->version, version + 1);
    }
}

class SharedRoomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasRedis()) GTEST_SKIP() << "no throw-away Redis (run through scripts/with-services)";
        prefix_ = UniqueName("shared:") + ":";
        for (auto& store : stores_) {
            server::RoomOptions options;
            options.clockMs = [this] { return nowMs_.load(); };
            std::string error;
            store = server::RedisRoomStore::Open(std::getenv("QILAA_TEST_REDIS"), options, 4, error, prefix_);
            ASSERT_TRUE(store) << error;
        }
    }
    static server::RoomPlayer Player(std::int64_t id) { return {id, id, "p" + std::to_string(id), "", 0, false}; }
    // How many entries one of the rooms' hashes holds, asked of Redis directly.
    long long HashLength(const std::string& name) {
        std::string error;
        auto admin = server::RedisConnection::Connect(*server::ParseRedisUrl(std::getenv("QILAA_TEST_REDIS")), error);
        if (!admin) return -1;
        auto reply = admin->Command({"HLEN", prefix_ + name}, error);
        return reply && reply->type == REDIS_REPLY_INTEGER ? reply->integer : -1;
    }
    std::string prefix_;
    std::unique_ptr<server::RedisRoomStore> stores_[2];
    std::atomic<std::int64_t> nowMs_{1'000'000};
};

TEST_F(SharedRoomsTest, CallsThroughEitherProcessArriveOnceEachAndInOrder) {
    auto joined = stores_[0]->Join({Player(1), 2, std::nullopt, 1});
    ASSERT_TRUE(std::holds_alternative<server::JoinedRoom>(joined));
    const std::string room = std::get<server::JoinedRoom>(joined).token;
    auto second = stores_[1]->Join({Player(2), 2, std::nullopt, 1});
    ASSERT_EQ(std::get<server::JoinedRoom>(second).token, room);
    EXPECT_FALSE(std::get<server::JoinedRoom>(second).isMaster);

    // Player 1 sends through both processes from two threads; player 2 checks on
    // either process while the calls arrive.
    constexpr int kCalls = 200;
    std::thread sender([&] {
        for (int i = 0; i < kCalls; ++i)
            ASSERT_TRUE(std::holds_alternative<std::monostate>(
                stores_[i % 2]->Call(room, 1, server::Receivers::Others, std::to_string(i))));
    });
    std::vector<std::string> received;
    for (int turn = 0; received.size() < kCalls && turn < 10'000; ++turn) {
        for (auto& e : Events(stores_[turn % 2]->Check(room, 2))) received.push_back(e.type + ":" + e.value);
    }
    sender.join();
    for (auto& e : Events(stores_[0]->Check(room, 2))) received.push_back(e.type + ":" + e.value);
    ASSERT_EQ(received.size(), kCalls);
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(received[i], "manual:" + std::to_string(i));
}

TEST_F(SharedRoomsTest, ASilentPlayerIsDroppedOnceWhicheverProcessesSweep) {
    const std::string room = std::get<server::JoinedRoom>(stores_[0]->Join({Player(1), 2, "duel", 1})).token;
    stores_[1]->Join({Player(2), 2, std::string("duel"), 1});
    stores_[0]->Check(room, 1);  // player 1 hears of player 2
    nowMs_ += 6'000;
    stores_[1]->Check(room, 2);  // player 2 stays; player 1 falls silent
    nowMs_ += 5'000;
    std::vector<std::thread> sweepers;
    for (int i = 0; i < 8; ++i) sweepers.emplace_back([&, i] { stores_[i % 2]->Sweep(); });
    for (auto& t : sweepers) t.join();
    auto events = Events(stores_[0]->Check(room, 2));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, "player.disconnected");
    EXPECT_EQ(events[0].value, "1");
    EXPECT_EQ(stores_[1]->Counts().members, 1u);
    // The dropped player learns it once, on either process.
    auto notice = Events(stores_[1]->Check(room, 1));
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0].value, "1");
    EXPECT_TRUE(std::holds_alternative<server::RoomRefusal>(stores_[0]->Check(room, 1)));
}

// Hundreds of players gone at once are dropped a slice at a time, so that no one call holds
// Redis for long; the rest follow on the next calls, and one not swept yet still cannot act.
TEST_F(SharedRoomsTest, AMassDropIsSweptInSlicesAndNobodySilentActsMeanwhile) {
    constexpr int kGone = 300;  // in rooms of two, all silent from the same moment
    std::vector<std::string> roomOf(kGone + 1);
    for (int id = 1; id <= kGone; ++id) {
        auto joined = stores_[0]->Join({Player(id), 2, std::nullopt, 1});
        ASSERT_TRUE(std::holds_alternative<server::JoinedRoom>(joined));
        roomOf[id] = std::get<server::JoinedRoom>(joined).token;
    }
    const std::string kept =
        std::get<server::JoinedRoom>(stores_[1]->Join({Player(1001), 2, std::string("kept"), 1})).token;
    stores_[1]->Join({Player(1002), 2, std::string("kept"), 1});
    nowMs_ += 6'000;
    stores_[1]->Check(kept, 1001);
    stores_[1]->Check(kept, 1002);
    nowMs_ += 5'000;  // the 300 silent for 11 s, the kept pair for 5 s

    stores_[0]->Sweep();
    EXPECT_EQ(HashLength("roomof"), kGone + 2 - 64) << "a sweep drops one slice";
    // Players of one moment are swept in the order of their ids as text: "99" comes last.
    // Process 2's call sweeps the next slice, and drops its silent caller before it acts.
    EXPECT_EQ(std::get<server::RoomRefusal>(stores_[1]->Call(roomOf[99], 99, server::Receivers::Others, "{}")),
              server::RoomRefusal::NotMember);
    EXPECT_EQ(HashLength("roomof"), kGone + 2 - 64 - 64 - 1);
    int sweeps = 0;
    while (HashLength("roomof") > 2 && sweeps < 10) stores_[sweeps++ % 2]->Sweep();
    EXPECT_EQ(sweeps, 3) << "173 left: 64, 64 and 45";
    EXPECT_TRUE(std::holds_alternative<std::vector<server::RoomEvent>>(stores_[0]->Check(kept, 1001)));
    EXPECT_EQ(HashLength("dropped"), kGone) << "every dropped player is told once";

    // A minute later the notices lapse, a slice at a time too (and the kept pair is dropped).
    nowMs_ += 61'000;
    stores_[0]->Sweep();
    EXPECT_EQ(HashLength("dropped"), kGone + 2 - 256);
    stores_[1]->Sweep();
    EXPECT_EQ(HashLength("dropped"), 2);
    EXPECT_EQ(HashLength("roomof"), 0);
}

// A Redis that restarted has lost the rooms' functions: the next operation brings them back.
TEST_F(SharedRoomsTest, ARestartedRedisGetsTheFunctionsAgainOnTheNextCall) {
    const std::string room = std::get<server::JoinedRoom>(stores_[0]->Join({Player(1), 2, "again", 1})).token;
    std::string error;
    auto admin = server::RedisConnection::Connect(*server::ParseRedisUrl(std::getenv("QILAA_TEST_REDIS")), error);
    ASSERT_TRUE(admin) << error;
    auto flushed = admin->Command({"FUNCTION", "FLUSH"}, error);
    ASSERT_TRUE(flushed && flushed->type != REDIS_REPLY_ERROR) << error;
    auto second = stores_[1]->Join({Player(2), 2, std::string("again"), 1});
    ASSERT_TRUE(std::holds_alternative<server::JoinedRoom>(second));
    EXPECT_EQ(std::get<server::JoinedRoom>(second).token, room);
    auto events = Events(stores_[0]->Check(room, 1));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, "player.joined");
}

// Many workers through one pipeline: each gets its own reply, whatever was sent with it.
TEST(RedisPipelineTest, EveryThreadGetsItsOwnReply) {
    if (!HasRedis()) GTEST_SKIP() << "no throw-away Redis (run through scripts/with-services)";
    std::string error;
    auto pipeline = server::RedisPipeline::Open(*server::ParseRedisUrl(std::getenv("QILAA_TEST_REDIS")), error);
    ASSERT_TRUE(pipeline) << error;
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string said = std::to_string(t) + "-" + std::to_string(i);
                std::string failure;
                auto reply = pipeline->Command({"ECHO", said}, failure);
                if (!reply || std::string(reply->str, reply->len) != said) ++wrong;
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(wrong.load(), 0);
    // A script Redis does not know yet is loaded on first use.
    auto ran = pipeline->Script("return 7", {"EVALSHA", "59b6ab2fbe0ee4b25733de0f62e6cda4899ef8e9", "0"}, error);
    ASSERT_TRUE(ran) << error;
    EXPECT_EQ(ran->integer, 7);
}

// A command handed in without waiting: a script Redis lost is loaded first and the
// command sent once more; a connection that breaks fails what it carried, and the next
// command finds a new one.
TEST(RedisPipelineTest, LostScriptsComeBackAndABrokenConnectionIsMadeAgain) {
    if (!HasRedis()) GTEST_SKIP() << "no throw-away Redis (run through scripts/with-services)";
    std::string error;
    auto pipeline = server::RedisPipeline::Open(*server::ParseRedisUrl(std::getenv("QILAA_TEST_REDIS")), error);
    ASSERT_TRUE(pipeline) << error;
    auto send = [&](const std::vector<std::string_view>& args, std::shared_ptr<const std::string> restore = nullptr) {
        std::promise<std::pair<std::string, bool>> answered;
        pipeline->Send(
            args,
            [&](server::RedisReplyPtr reply, const std::string&) {
                if (!reply) return answered.set_value({"", false});
                answered.set_value({reply->type == REDIS_REPLY_INTEGER ? std::to_string(reply->integer)
                                                                       : std::string(reply->str, reply->len),
                                    true});
            },
            std::move(restore));
        return answered.get_future().get();
    };
    const std::string script = "return 41 + 1 -- " + UniqueName("s");
    auto sha = pipeline->Load(script, error);
    ASSERT_TRUE(sha) << error;
    pipeline->Command({"SCRIPT", "FLUSH"}, error);  // as a restarted Redis has
    EXPECT_EQ(send({"EVALSHA", *sha, "0"}).first.substr(0, 8), "NOSCRIPT");
    const auto load = std::make_shared<const std::string>(server::FormatRedisCommand({"SCRIPT", "LOAD", script}));
    EXPECT_EQ(send({"EVALSHA", *sha, "0"}, load), std::make_pair(std::string("42"), true));

    // A command waiting forever on a connection that another client then kills.
    const auto id = send({"CLIENT", "ID"}).first;
    std::promise<bool> blocked;
    const std::string never = UniqueName("never");
    pipeline->Send({"BLPOP", never, "0"}, [&](server::RedisReplyPtr reply, const std::string&) {
        blocked.set_value(reply != nullptr);
    });
    auto killer = server::RedisConnection::Connect(*server::ParseRedisUrl(std::getenv("QILAA_TEST_REDIS")), error);
    ASSERT_TRUE(killer) << error;
    for (int i = 0; i < 2000; ++i) {  // until Redis holds the BLPOP
        auto listed = killer->Command({"CLIENT", "LIST", "ID", id}, error);
        if (listed && std::string(listed->str, listed->len).find("cmd=blpop") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    killer->Command({"CLIENT", "KILL", "ID", id}, error);
    EXPECT_FALSE(blocked.get_future().get());
    EXPECT_EQ(send({"ECHO", "again"}), std::make_pair(std::string("again"), true));
}

// Two processes' trackers over one Redis: a player seen by either is online for both.
TEST(SharedActivityTest, APlayerSeenByOneProcessIsSeenByAllAtItsLatestTime) {
    if (!HasRedis()) GTEST_SKIP() << "no throw-away Redis (run through scripts/with-services)";
    const std::string key = UniqueName("shared:") + ":activity";
    auto share = [&] {
        std::string error;
        auto s = server::RedisActivityShare::Open(std::getenv("QILAA_TEST_REDIS"), error, key);
        EXPECT_TRUE(s) << error;
        return std::shared_ptr<server::ActivityShare>(std::move(s));
    };
    server::ActivityTracker a(share()), b(share());
    a.Touch(7, 1'000);
    EXPECT_EQ(b.LastSeen(7), 1'000);
    EXPECT_EQ(b.LastSeen(8), std::nullopt);
    // Later times reach the others once they have moved on by the sharing step.
    a.Touch(7, 1'000 + server::ActivityTracker::kShareEverySeconds);
    EXPECT_EQ(b.LastSeen(7), 1'000 + server::ActivityTracker::kShareEverySeconds);
    // A process that saw the player earlier does not turn the shared time back.
    b.Touch(7, 990);
    EXPECT_EQ(a.LastSeen(7), 1'000 + server::ActivityTracker::kShareEverySeconds);
    EXPECT_EQ(b.LastSeen(7), 1'000 + server::ActivityTracker::kShareEverySeconds);
}

// Two processes' limiters over one Redis: a client has one limit however many it reaches.
TEST(SharedRateLimitTest, AClientCannotMultiplyItsLimitByTheProcesses) {
    if (!HasRedis()) GTEST_SKIP() << "no throw-away Redis (run through scripts/with-services)";
    const std::string prefix = UniqueName("shared:") + ":limit:";
    auto buckets = [&] {
        std::string error;
        auto s = server::RedisBuckets::Open(std::getenv("QILAA_TEST_REDIS"), 2, error, prefix);
        EXPECT_TRUE(s) << error;
        return std::shared_ptr<server::SharedBuckets>(std::move(s));
    };
    // Three calls at once, one more an hour: nothing refills during the test.
    const server::RateLimit limit{3, 1.0 / 3600};
    auto never = [] { return std::int64_t{0}; };  // the shared buckets run on Redis's clock
    server::RateLimiter a(limit, never, buckets(), "request"), b(limit, never, buckets(), "request");
    EXPECT_EQ(a.Take("token t"), 0);
    EXPECT_EQ(b.Wait("token t"), 0);  // asking spends nothing
    EXPECT_EQ(b.Take("token t"), 0);
    EXPECT_EQ(a.Take("token t"), 0);
    EXPECT_GT(b.Take("token t"), 0);
    EXPECT_GT(a.Wait("token t"), 0);
    // Other clients and other limits keep buckets of their own.
    EXPECT_EQ(a.Take("token u"), 0);
    server::RateLimiter login(limit, never, buckets(), "login");
    EXPECT_EQ(login.Take("token t"), 0);
}

// A busy client's calls are taken several at a time while its bucket is more than half
// full; what two processes let through together is still its burst, not more.
TEST(SharedRateLimitTest, CallsTakenAheadNeverAddUpToMoreThanTheBurst) {
    if (!HasRedis()) GTEST_SKIP() << "no throw-away Redis (run through scripts/with-services)";
    const std::string prefix = UniqueName("shared:") + ":limit:";
    std::string error;
    std::shared_ptr<server::SharedBuckets> shared = server::RedisBuckets::Open(std::getenv("QILAA_TEST_REDIS"), 2, error, prefix);
    ASSERT_TRUE(shared) << error;
    const server::RateLimit limit{20, 1.0 / 3600};
    auto never = [] { return std::int64_t{0}; };  // what is taken ahead stays valid throughout
    server::RateLimiter a(limit, never, shared, "request"), b(limit, never, shared, "request");
    int admitted = 0;
    for (int i = 0; i < 60; ++i) admitted += (i % 3 ? a : b).Take("token t") == 0;
    // Calls taken ahead arrive while the client goes on; once they are in, it has had its
    // burst exactly, and nothing more comes however long it keeps asking.
    for (int i = 0; i < 2000 && admitted < 20; ++i) {
        const int before = admitted;
        admitted += (i % 3 ? a : b).Take("token t") == 0;
        if (admitted == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(admitted, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 20; ++i) admitted += (i % 2 ? a : b).Take("token t") == 0;
    EXPECT_EQ(admitted, 20);
}

// Buckets that answer a spend taken ahead only when the test says so.
class HeldBuckets final : public server::SharedBuckets {
public:
    explicit HeldBuckets(double tokens) : tokens_(tokens), half_(tokens / 2) {}
    std::optional<server::SharedSpend> Spend(std::string_view, const server::RateLimit&, bool take,
                                             std::int64_t most) override {
        ++waited;
        return Give(take, most);
    }
    void TakeAheadAsync(std::string_view, const server::RateLimit&, std::int64_t most, SpendDone done) override {
        held.push_back([this, most, done = std::move(done)] {
            done(tokens_ - half_ >= 1 ? Give(true, std::min<std::int64_t>(most, static_cast<std::int64_t>(tokens_ - half_)))
                                      : server::SharedSpend{0, 0});
        });
    }
    void AnswerAll() {
        auto all = std::move(held);
        held.clear();
        for (auto& answer : all) answer();
    }
    int waited = 0;  // spends a call had to wait for
    std::vector<std::function<void()>> held;

private:
    server::SharedSpend Give(bool take, std::int64_t most) {
        if (tokens_ < 1) return {3600, 0};
        const auto n = take ? std::min<std::int64_t>(most, static_cast<std::int64_t>(tokens_)) : 0;
        tokens_ -= static_cast<double>(n);
        return {0, n};
    }
    double tokens_;
    double half_;
};

// A steady client's calls spend what was taken for it ahead: after its first call none
// waits on the shared buckets, and an answer that comes after its limiter is gone is
// dropped harmlessly.
TEST(SharedRateLimitTest, ASteadyClientsCallsDoNotWaitForTheSharedBuckets) {
    const server::RateLimit limit{1000, 1.0 / 3600};
    auto never = [] { return std::int64_t{0}; };
    auto shared = std::make_shared<HeldBuckets>(1000);
    {
        server::RateLimiter limiter(limit, never, shared, "request");
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(limiter.Take("token t"), 0) << i;
            shared->AnswerAll();  // the next batch arrives before the calls run out
        }
        EXPECT_EQ(shared->waited, 1) << "only the first call waited";
        // Calls until more are being taken ahead, and the limiter goes before the answer.
        for (int i = 0; i < 2 * server::RateLimiter::kLeaseCalls && shared->held.empty(); ++i)
            EXPECT_EQ(limiter.Take("token t"), 0);
        ASSERT_FALSE(shared->held.empty());
    }
    shared->AnswerAll();  // the limiter is gone: nothing to fill
    // What the limiter may let through is what the buckets gave it.
    auto few = std::make_shared<HeldBuckets>(10);
    server::RateLimiter limiter(limit, never, few, "request");
    int admitted = 0;
    for (int i = 0; i < 40; ++i) {
        admitted += limiter.Take("token t") == 0;
        few->AnswerAll();
    }
    EXPECT_EQ(admitted, 10);
}

}  // namespace
}  // namespace servertest
