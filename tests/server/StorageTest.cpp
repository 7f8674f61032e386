/*
 * Tests the server's SQLite storage from two sides: through the storage's own calls, and through
 * plain sqlite3 connections that read or alter the same file behind it. Each storage test works in
 * a TempDir of its own, and they mostly keep one order: open a storage, let it close at the end of
 * a block, look at or change the file, then open it again and see what held. Two further tests
 * check helpers on their own: the text form of id lists and the HMAC-SHA256 digest.
 */
#include <sqlite3.h>

#include "ServerTestSupport.h"
#include "server/store/SqliteStorage.h"
#include "server/crypto/HmacSha256.h"
#include "server/store/Migrations.h"
#include "server/store/StoredLists.h"

namespace servertest {
namespace {

// Reads the highest recorded version over a connection of its own, so it sees what is in the file,
// not what a storage object holds. MAX yields a row even for an empty table, which then reads as
// 0; -1 comes back when the query cannot run, for example with no such table, because stepping the
// null statement returns an error code.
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
    // Read after the block has closed the storage, so the version must have reached the file.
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
    // Raises the highest version in the table to 99. The test works only while
    // server::LatestSchemaVersion() stays below that.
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
    // Write-ahead mode is recorded in the database file, so a fresh connection reports it too. The
    // other journal modes belong to a connection and would read back as the default here.
    sqlite3_open((dir.Path() / "qilaa.db").c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement, so it is compared before the statement is finalized.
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
    // The inner lambda holds its own copy of the ids, because the outer parameter is gone by the
    // time the storage calls it.
    auto replace = [](std::vector<int> ids) {
        return [ids](server::ServedQuestions& served) { served = server::ServedQuestions(ids); };
    };
    {
        auto s = server::SqliteStorage::Open(file);
        ASSERT_TRUE(s);
        // Eight logins on a fresh database should give the accounts ids 1 to 8, so 7 and 8 below
        // are those of d7 and d8.
        for (const char* device : {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8"}) {
            ASSERT_TRUE((*s)->DeviceLogin({device, "", "2", "en", "android"}, {std::string("h-") + device, 1}, 0));
        }
        // Account 99 does not exist: its list is dropped without holding up the others.
        ASSERT_TRUE((*s)->UpdateRecentQuestions(99, replace({5})));
        ASSERT_TRUE((*s)->UpdateRecentQuestions(7, replace({3, 1, 2})));
        ASSERT_TRUE((*s)->UpdateRecentQuestions(8, replace({9})));
        ASSERT_TRUE((*s)->FlushRecentQuestions());
        // Changes account 8 after the flush, so only closing can write the 10. Appending to what
        // the callback is given also shows that the flush left {9} in place.
        ASSERT_TRUE((*s)->UpdateRecentQuestions(8, [](server::ServedQuestions& served) {
            auto ids = served.Ids();
            ids.push_back(10);
            served = server::ServedQuestions(std::move(ids));
        }));
    }  // closing writes what was not flushed yet
    auto s = server::SqliteStorage::Open(file);
    ASSERT_TRUE(s);
    std::vector<int> seven, eight;
    // There is no separate read call here: a callback that only copies the ids out leaves the list
    // as it was.
    ASSERT_TRUE((*s)->UpdateRecentQuestions(7, [&](server::ServedQuestions& served) { seven = served.Ids(); }));
    ASSERT_TRUE((*s)->UpdateRecentQuestions(8, [&](server::ServedQuestions& served) { eight = served.Ids(); }));
    // The ids are deliberately out of numeric order, so a list that came back sorted would fail.
    EXPECT_EQ(seven, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(eight, (std::vector<int>{9, 10}));
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

std::vector<std::string> CustomIds(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    // Leaving out NULL ids matters below, where a std::string is built from each text pointer.
    sqlite3_prepare_v2(db, "SELECT custom_id FROM accounts WHERE custom_id IS NOT NULL ORDER BY id", -1, &stmt, nullptr);
    std::vector<std::string> ids;
    while (sqlite3_step(stmt) == SQLITE_ROW) ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ids;
}

// A device id is the device account's only credential: the database keeps a digest keyed
// by the data folder's secret, and a database from before that is converted on opening.
// The stored text of a served list, both ways, at the ends of the range of an id.
TEST(StoredLists, IdListsReadBackAsWritten) {
    // The last list writes the smallest int as a subtraction, since 2147483648 itself does not fit
    // a 32-bit int.
    const std::vector<std::vector<int>> lists = {{}, {7}, {3, 1, 2}, {2147483647, -2147483647 - 1, 0, 40}};
    for (const auto& ids : lists) EXPECT_EQ(server::ParseIds(server::JoinIds(ids)), ids);
    // A round trip would pass with any separator, so the stored form is pinned as well.
    EXPECT_EQ(server::JoinIds({3, 1, 2}), "3,1,2");
    EXPECT_EQ(server::JoinIds({}), "");
}

TEST(SqliteStorage, DeviceIdsAreKeptOnlyAsKeyedDigests) {
    TempDir dir;
    const auto file = dir.Path() / "qilaa.db";
    // Logs in and returns the account id with whether it was created just now. The number n varies
    // the second argument from round to round ("h-legacy-device0", then "h-legacy-device1") while
    // the device stays the same. A failed login is recorded and gives {0, false}, so the test
    // carries on.
    auto login = [&](server::SqliteStorage& s, const std::string& device, int n) {
        auto out = s.DeviceLogin({device, "", "2", "en", "android"}, {"h-" + device + std::to_string(n), 1}, 0);
        EXPECT_TRUE(out) << out.Error();
        return out ? std::make_pair(out->account.id, out->newlyCreated) : std::make_pair(std::int64_t{0}, false);
    };
    std::int64_t legacy = 0, other = 0;
    {
        auto s = server::SqliteStorage::Open(file);
        ASSERT_TRUE(s) << s.Error();
        legacy = login(**s, "legacy-device", 0).first;
        other = login(**s, "other-device", 0).first;
    }
    const auto secret = dir.Path() / "server.secret";
    ASSERT_TRUE(std::filesystem::exists(secret));
    EXPECT_EQ(std::filesystem::file_size(secret), 32u);
    // Masked to the nine permission bits and compared for equality: one extra bit for group or
    // others fails, and so does a missing owner bit.
    EXPECT_EQ(std::filesystem::status(secret).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const auto& id : CustomIds(file)) {
        // A 32-byte digest takes 64 hex characters. Both device names contain "device", whose v
        // and i are not hex digits, so a digest cannot match it by chance.
        EXPECT_EQ(id.size(), 64u) << id;
        EXPECT_EQ(id.find("device"), std::string::npos) << id;
    }

    // Turn the file back into one from before keyed device ids, with them as they were kept.
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Undoes what the schema versions after 4 added, so that the next opening can apply them again
    // without meeting their tables or columns. The index goes first because SQLite refuses to drop
    // a column that an index uses. A later migration that cannot run twice needs its own undo
    // here.
    const std::string back = "UPDATE accounts SET custom_id = 'legacy-device' WHERE id = " + std::to_string(legacy) +
                             "; UPDATE accounts SET custom_id = 'other-device' WHERE id = " + std::to_string(other) +
                             "; DROP INDEX accounts_by_name_skeleton; ALTER TABLE accounts DROP COLUMN name_skeleton"
                             "; DROP TABLE question_reports; ALTER TABLE cloud_saves DROP COLUMN save_key"
                             "; DELETE FROM schema_version WHERE version > 4";
    ASSERT_EQ(sqlite3_exec(db, back.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    {
        auto s = server::SqliteStorage::Open(file);
        ASSERT_TRUE(s) << s.Error();
        EXPECT_EQ(SchemaVersion(file), server::LatestSchemaVersion());
        for (const auto& id : CustomIds(file)) EXPECT_EQ(id.find("device"), std::string::npos) << id;
        // The same id and no new account show that the converted digest equals the one a login
        // computes now.
        EXPECT_EQ(login(**s, "legacy-device", 1), std::make_pair(legacy, false));
        EXPECT_EQ(login(**s, "other-device", 1), std::make_pair(other, false));
    }

    // Another folder's secret does not find these accounts.
    TempDir elsewhere;
    // Copies the database without server.secret. The storage is closed by then, and SQLite folds
    // the write-ahead log into the main file when the last connection closes, so this one file is
    // enough.
    std::filesystem::copy_file(file, elsewhere.Path() / "qilaa.db");
    auto copied = server::SqliteStorage::Open(elsewhere.Path() / "qilaa.db");
    ASSERT_TRUE(copied) << copied.Error();
    EXPECT_TRUE(login(**copied, "legacy-device", 2).second);
}

TEST(HmacSha256, MatchesTheStandardsTestVectors) {
    // RFC 4231, cases 2 and 6 (a key longer than the block), one-shot and with a key
    // prepared once (signing twice: the prepared states are copied, never consumed).
    struct Case {
        std::string key, message, digest;
    };
    const Case cases[] = {
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    // The expected digests are in lowercase hex, so ToHex has to write lowercase letters too.
    for (const auto& c : cases) {
        EXPECT_EQ(server::ToHex(server::HmacSha256(c.key, c.message)), c.digest);
        const server::HmacSha256Key key(c.key);
        EXPECT_EQ(server::ToHex(key.Sign(c.message)), c.digest);
        EXPECT_EQ(server::ToHex(key.Sign(c.message)), c.digest);
    }
}

}  // namespace
}  // namespace servertest
