#include <sqlite3.h>

#include "ServerTestSupport.h"
#include "server/store/Migrations.h"

namespace servertest {
namespace {

int SchemaVersion(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT MAX(version) FROM schema_version", -1, &stmt, nullptr);
    const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return version;
}

TEST(SqliteStorage, ReopeningKeepsDataAndRecordsTheSchemaVersion) {
    TempDir dir;
    const auto file = dir.Path() / "qilaa.db";
    {
        auto s = server::SqliteStorage::Open(file);
        ASSERT_TRUE(s) << s.Error();
        ASSERT_TRUE((*s)->PutSetting("INITIAL_GOLDS", "99"));
    }
    EXPECT_EQ(SchemaVersion(file), server::LatestSchemaVersion());
    auto s = server::SqliteStorage::Open(file);
    ASSERT_TRUE(s) << s.Error();
    auto list = (*s)->ListSettings();
    ASSERT_TRUE(list);
    // The defaults are seeded once: the operator's value survives the reopening.
    EXPECT_NE(std::find(list->begin(), list->end(), std::pair<std::string, std::string>{"INITIAL_GOLDS", "99"}),
              list->end());
}

TEST(SqliteStorage, RefusesADatabaseFromANewerServer) {
    TempDir dir;
    const auto file = dir.Path() / "qilaa.db";
    { ASSERT_TRUE(server::SqliteStorage::Open(file)); }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "INSERT INTO schema_version(version) VALUES(99)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto s = server::SqliteStorage::Open(file);
    ASSERT_FALSE(s);
    EXPECT_NE(s.Error().find("schema version 99"), std::string::npos) << s.Error();
}

TEST(SqliteStorage, UsesWriteAheadLogging) {
    TempDir dir;
    ASSERT_TRUE(server::SqliteStorage::Open(dir.Path() / "qilaa.db"));
    sqlite3* db = nullptr;
    sqlite3_open((dir.Path() / "qilaa.db").c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

}  // namespace
}  // namespace servertest
