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

namespace servertest {
namespace {

TEST(SqliteStorage, RecentQuestionListsOutliveTheProcess) {
    TempDir dir;
    const auto file = dir.Path() / "qilaa.db";
    auto identity = [](std::vector<int> v) { return v; };
    {
        auto s = server::SqliteStorage::Open(file);
        ASSERT_TRUE(s);
        for (const char* device : {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8"}) {
            ASSERT_TRUE((*s)->DeviceLogin({device, "", "2", "en", "android"}, {std::string("h-") + device, 1}, 0));
        }
        // Account 99 does not exist: its list is dropped without holding up the others.
        ASSERT_TRUE((*s)->UpdateRecentQuestions(99, [](std::vector<int>) { return std::vector<int>{5}; }));
        ASSERT_TRUE((*s)->UpdateRecentQuestions(7, [](std::vector<int>) { return std::vector<int>{3, 1, 2}; }));
        ASSERT_TRUE((*s)->UpdateRecentQuestions(8, [](std::vector<int>) { return std::vector<int>{9}; }));
        ASSERT_TRUE((*s)->FlushRecentQuestions());
        ASSERT_TRUE((*s)->UpdateRecentQuestions(8, [](std::vector<int> v) { v.push_back(10); return v; }));
    }  // closing writes what was not flushed yet
    auto s = server::SqliteStorage::Open(file);
    ASSERT_TRUE(s);
    std::vector<int> seven, eight;
    ASSERT_TRUE((*s)->UpdateRecentQuestions(7, [&](std::vector<int> v) { seven = v; return identity(v); }));
    ASSERT_TRUE((*s)->UpdateRecentQuestions(8, [&](std::vector<int> v) { eight = v; return identity(v); }));
    EXPECT_EQ(seven, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(eight, (std::vector<int>{9, 10}));
}

}  // namespace
}  // namespace servertest
