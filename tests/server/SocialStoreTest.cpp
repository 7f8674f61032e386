// The social tables added to a database that already holds players: the leaderboard and
// the name search cover what was there before the upgrade.
#include <sqlite3.h>

#include "ServerTestSupport.h"
#include "server/store/SqliteSocialStore.h"

namespace servertest {
namespace {

bool Exec(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) ADD_FAILURE() << sql << ": " << (error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

TEST(SqliteSocialStore, AnUpgradedDatabaseRanksAndFindsItsExistingPlayers) {
    TempDir dir;
    const auto file = dir.Path() / "qilaa.db";
    { ASSERT_TRUE(server::SqliteSocialStore::Open(file)); }
    // Back to the schema before the social tables (and what came after them), with two
    // players in it.
    ASSERT_TRUE(Exec(file, R"sql(
        DROP TABLE friendships; DROP TABLE friend_requests; DROP TABLE notifications; DROP TABLE challenges;
        DROP TABLE room_meetings; DROP TABLE scoreboard; DROP TABLE leaderboard; DROP TABLE search_names;
        DROP TRIGGER leaderboard_on_new_data; DROP TRIGGER leaderboard_on_data;
        DROP TRIGGER search_names_on_new; DROP TRIGGER search_names_on_name;
        DROP INDEX accounts_by_name_skeleton; ALTER TABLE accounts DROP COLUMN name_skeleton;
        DROP TABLE question_reports; ALTER TABLE cloud_saves DROP COLUMN save_key;
        DELETE FROM schema_version WHERE version >= 4;
        INSERT INTO accounts(id, base_id, display_name, created_at) VALUES(1, 1, 'أمينة', 1), (2, 2, 'Zaid', 1);
        INSERT INTO player_data(account_id, game, castle_node, persoal_score, updated_at)
            VALUES(1, 'parvel_trip', 'node_1_1', 12, 5), (2, 'parvel_trip', 'node_1_2', 30, 6);
    )sql"));

    auto opened = server::SqliteSocialStore::Open(file);
    ASSERT_TRUE(opened) << opened.Error();
    auto& store = **opened;
    auto page = store.LeaderboardPage("parvel_trip", 10, 0);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 2u);
    EXPECT_EQ((*page)[0].accountId, 2);
    EXPECT_EQ((*page)[1].accountId, 1);
    EXPECT_EQ(*store.Search("امينه", 0, 20), std::vector<std::int64_t>{1});
    EXPECT_EQ(*store.Search("zaid", 0, 20), std::vector<std::int64_t>{2});
}

}  // namespace
}  // namespace servertest
