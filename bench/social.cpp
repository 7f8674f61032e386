// The social endpoints at scale: a backend whose database holds 100,000 players with
// records, one of whom has 250 friends. Measures the leaderboard's first page and that
// player's friends list through the handler (no socket), and reports each call's p50
// and p99 beside Google Benchmark's mean.
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LoadServer.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Times two handler calls against a large player table. Measure builds a SocialWorld, which starts
// a server, logs in the caller and fills the server's database file through a second SQLite
// connection. Call then needs the running server and the token, so it may be used only after Build
// has succeeded. The setup lies outside the timed loop, and each benchmark builds its own world.
constexpr int kPlayers = 100'000;
// Must match the id range in Fill, 5000 to 5249 inclusive, since the friends benchmark expects
// exactly this many entries.
constexpr int kFriends = 250;

// The server with its players written straight into its database (logins one by one
// would take the run's whole budget), and the one player the calls are made as.
class SocialWorld {
public:
    bool Build() {
        if (!server_.Start(2)) return false;
        // Has to come before Fill, which finds the caller's account by this custom id to attach
        // the friends.
        token_ = server_.Login("bench-social-caller");
        sqlite3* db = nullptr;
        const auto file = server_.Options().dataDir / "qilaa.db";
        if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) return false;
        // Closes the connection on each return below. Closing with the transaction still open
        // rolls it back, so a failed Fill leaves no partial rows.
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> owner(db, sqlite3_close);
        // The server works on the same file, so wait up to five seconds for a lock instead of
        // failing at once.
        sqlite3_busy_timeout(db, 5000);
        // One transaction spares a commit per row, and COMMIT is reached only if Fill succeeded.
        const bool ok = Exec(db, "BEGIN") && Fill(db) && Exec(db, "COMMIT");
        if (token_.empty()) std::fprintf(stderr, "the bench player could not log in\n");
        return ok && !token_.empty();
    }

    server::Reply Call(const std::string& path, Fields fields) {
        server::Request request{path, {{"a", "b"}, {"GameId", "parvel_trip"}, {"Token", token_}}};
        for (auto& f : fields) request.fields.push_back(std::move(f));
        return server_.Server().GetApi()->Handle(request);
    }

private:
    static bool Exec(sqlite3* db, const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        return false;
    }

    static bool Fill(sqlite3* db) {
        sqlite3_stmt* account = nullptr;
        sqlite3_stmt* data = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO accounts(custom_id, base_id, display_name, created_at, last_login_at, client_group) "
                           "VALUES(?1, 0, ?2, 1, 1, '2')",
                           -1, &account, nullptr);
        // last_insert_rowid() ties the row to the account just inserted, so this statement must
        // run right after the account insert on the same connection.
        sqlite3_prepare_v2(db,
                           "INSERT INTO player_data(account_id, game, castle_node, persoal_score, updated_at) "
                           "VALUES(last_insert_rowid(), 'parvel_trip', 'node_1_1', ?1, ?2)",
                           -1, &data, nullptr);
        if (!account || !data) {
            std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
            // Finalizing a null statement does nothing, so this also releases the one that did
            // prepare.
            sqlite3_finalize(account);
            sqlite3_finalize(data);
            return false;
        }
        std::mt19937 random(7);
        bool ok = true;
        for (int i = 0; i < kPlayers && ok; ++i) {
            const std::string id = "bench-player-" + std::to_string(i);
            const std::string name = "منافس " + std::to_string(i);
            sqlite3_bind_text(account, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(account, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            int rc = sqlite3_step(account);
            ok = rc == SQLITE_DONE;
            sqlite3_reset(account);
            // The fixed seed repeats the same scores in every run; 100,000 players over 5000
            // values is about 20 per score.
            sqlite3_bind_int(data, 1, static_cast<int>(random() % 5000));  // many ties
            sqlite3_bind_int(data, 2, i);
            // Skipped after a failed account insert, so rc still holds that first error for the
            // message.
            if (ok) rc = sqlite3_step(data);
            ok = ok && rc == SQLITE_DONE;
            if (!ok) std::fprintf(stderr, "player %d: %s\n", i, sqlite3_errstr(rc));
            sqlite3_reset(data);
        }
        sqlite3_finalize(account);
        sqlite3_finalize(data);
        // Accounts go in with base_id 0 because their id is not known until then. The first
        // friendship insert gives the caller's side, the second mirrors each row so that the
        // friendship holds both ways.
        return ok && Exec(db, "UPDATE accounts SET base_id = id WHERE base_id = 0") &&
               Exec(db,
                    "INSERT INTO friendships(account_id, friend_id, since) "
                    "SELECT c.id, f.id, 1 FROM accounts c, accounts f "
                    "WHERE c.custom_id = 'bench-social-caller' AND f.id BETWEEN 5000 AND 5249") &&
               Exec(db,
                    "INSERT INTO friendships(account_id, friend_id, since) "
                    "SELECT friend_id, account_id, since FROM friendships");
    }

    loadbench::LoadServer server_{"qilaa-bench-social"};
    std::string token_;
};

void Measure(benchmark::State& state, const std::string& path, Fields fields,
             const char* listKey, std::size_t expected) {
    SocialWorld world;
    if (!world.Build()) {
        state.SkipWithError("the backend or its players could not be set up");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The fields are copied for each call, since Call moves the strings out of its own copy.
        auto reply = world.Call(path, fields);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(reply);
        // Only the first reply is checked, after its time was taken, so parsing never enters the
        // percentiles.
        if (ms.size() == 1) {
            const auto json = nlohmann::json::parse(reply.body, nullptr, false);
            if (!json.is_object() || json.value("isError", true) || json[listKey].size() != expected) {
                state.SkipWithError(("unexpected reply: " + reply.body.substr(0, 300)).c_str());
                return;
            }
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = loadbench::Percentile(ms, 0.50);
    state.counters["p99_ms"] = loadbench::Percentile(ms, 0.99);
}

void BM_LeaderboardFirstPage(benchmark::State& state) {
    Measure(state, "leaderboard/list.php", {{"Limit", "20"}, {"Page", "1"}}, "Results", 20);
}
void BM_FriendsListOf250(benchmark::State& state) {
    Measure(state, "player/friend/friends_list.php", {}, "Friends", kFriends);
}

}  // namespace

// The fixed count keeps the library from calling the function again with growing counts, each
// rebuilding the whole database. Of 2000 samples, about 20 lie above the p99.
BENCHMARK(BM_LeaderboardFirstPage)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_FriendsListOf250)->Unit(benchmark::kMillisecond)->Iterations(2000);
