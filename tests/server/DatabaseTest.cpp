// The shared database under load: grouped commits that keep each write's own outcome,
// reads that see every acknowledged write, and a WAL that stays bounded.
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "ServerTestSupport.h"
#include "server/store/SqliteStorage.h"
#include "server/store/SqliteDatabase.h"

namespace servertest {
namespace {

std::uintmax_t WalBytes(const std::filesystem::path& db) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(db.string() + "-wal", ec);
    return ec ? 0 : size;
}

bool InsertRow(server::SqliteDb& db, std::int64_t n) {
    server::StatementUse s(db.Prepared("INSERT INTO numbers(n) VALUES(?1)"));
    return s->Bind(1, n).Step() == SQLITE_DONE;
}

std::int64_t CountRows(server::SqliteDatabase& database) {
    return database.Read([](server::SqliteDb& db) {
        server::StatementUse s(db.Prepared("SELECT COUNT(*) FROM numbers"));
        return s->Step() == SQLITE_ROW ? s->Int(0) : std::int64_t{-1};
    });
}

// A write that holds the commit under way until released, so that the writes started
// meanwhile queue up and go into the next commit together.
class HeldWrite {
public:
    HeldWrite(server::SqliteDatabase& database, std::int64_t row) {
        thread_ = std::thread([this, &database, row] {
            database.Write([this, row](server::SqliteDb& db) {
                leading_ = true;
                while (!release_) std::this_thread::yield();
                return InsertRow(db, row);
            });
        });
        while (!leading_) std::this_thread::yield();
    }
    // Lets the held write commit once `queued` writes wait behind it.
    void ReleaseWhenQueued(server::SqliteDatabase& database, std::size_t queued) {
        while (database.WaitingWrites() < queued) std::this_thread::yield();
        release_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> leading_{false}, release_{false};
    std::thread thread_;
};

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = server::SqliteDatabase::Open(dir_.Path() / "qilaa.db");
        ASSERT_TRUE(opened) << opened.Error();
        database_ = std::move(*opened);
        ASSERT_TRUE(database_->Write([](server::SqliteDb& db) {
            return db.Exec("CREATE TABLE numbers(n INTEGER PRIMARY KEY)");
        }));
    }
    TempDir dir_;
    std::shared_ptr<server::SqliteDatabase> database_;
};

// Writes that arrive during a commit go into the next one together; one of them failing
// undoes only its own changes, and each caller learns its own outcome.
TEST_F(DatabaseTest, AGroupedCommitKeepsEveryWritesOwnOutcome) {
    HeldWrite first(*database_, 0);
    constexpr int kWriters = 12;
    std::vector<std::thread> writers;
    std::vector<int> outcome(kWriters, -1);
    for (int i = 1; i <= kWriters; ++i) {
        writers.emplace_back([&, i] {
            bool mine = false;
            const bool committed = database_->Write([&](server::SqliteDb& db) {
                // Every third writes a row and then gives up; its row must not stay.
                mine = InsertRow(db, i) && i % 3 != 0;
                return mine;
            });
            outcome[i - 1] = committed && mine;
        });
    }
    first.ReleaseWhenQueued(*database_, kWriters);
    for (auto& t : writers) t.join();
    for (int i = 1; i <= kWriters; ++i) EXPECT_EQ(outcome[i - 1], i % 3 != 0) << i;
    EXPECT_EQ(CountRows(*database_), 1 + kWriters - kWriters / 3);
}

// A caller that hands its write over does not wait: writes handed over while a commit is
// under way all go into the next commit, and each completion comes after it.
TEST_F(DatabaseTest, HandedOverWritesQueueWithoutWaitingAndShareTheNextCommit) {
    int commits = 0;
    auto counted = [](void* n) {
        ++*static_cast<int*>(n);
        return 0;
    };
    ASSERT_TRUE(database_->Write([&](server::SqliteDb& db) {
        sqlite3_commit_hook(db.Handle(), counted, &commits);
        return true;
    }));
    HeldWrite first(*database_, 0);
    constexpr int kWrites = 64;
    std::atomic<int> done{0}, committed{0};
    for (int i = 1; i <= kWrites; ++i) {
        database_->WriteAsync([i](server::SqliteDb& db) { return InsertRow(db, i); },
                              [&](bool ok) {
                                  committed += ok;
                                  ++done;
                              });
    }
    EXPECT_EQ(done, 0);
    first.ReleaseWhenQueued(*database_, kWrites);
    while (done < kWrites) std::this_thread::yield();
    EXPECT_EQ(committed, kWrites);
    EXPECT_EQ(CountRows(*database_), 1 + kWrites);
    database_->Write([](server::SqliteDb& db) {
        sqlite3_commit_hook(db.Handle(), nullptr, nullptr);
        return true;
    });
    // The hook's own write, the held one, then all 64 together.
    EXPECT_EQ(commits, 3);
}

// A write that breaks a constraint fails alone, also inside a group.
TEST_F(DatabaseTest, ADuplicateInAGroupFailsAloneAndTheOthersAreKept) {
    HeldWrite first(*database_, 1);
    std::atomic<int> kept{0}, refused{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 6; ++i) {
        writers.emplace_back([&, i] {
            bool inserted = false;
            // Half of them insert the row the first write holds.
            const std::int64_t n = i % 2 ? 1 : 100 + i;
            database_->Write([&](server::SqliteDb& db) { return inserted = InsertRow(db, n); });
            (inserted ? kept : refused)++;
        });
    }
    first.ReleaseWhenQueued(*database_, 6);
    for (auto& t : writers) t.join();
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(CountRows(*database_), 4);
}

// What a write's caller was told is saved is what the next read, on another
// connection, finds.
TEST_F(DatabaseTest, ReadsSeeEveryAcknowledgedWrite) {
    std::vector<std::thread> threads;
    std::atomic<int> unseen{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::int64_t n = t * 1000 + i;
                ASSERT_TRUE(database_->Write([&](server::SqliteDb& db) { return InsertRow(db, n); }));
                const bool seen = database_->Read([&](server::SqliteDb& db) {
                    server::StatementUse s(db.Prepared("SELECT 1 FROM numbers WHERE n = ?1"));
                    return s->Bind(1, n).Step() == SQLITE_ROW;
                });
                if (!seen) ++unseen;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(unseen, 0);
    EXPECT_EQ(CountRows(*database_), 1200);
}

// Many small commits while readers keep reading: checkpoints keep the WAL file within
// its bound instead of letting it grow with every commit.
TEST(SqliteStorageWal, StaysBoundedAcrossTwentyThousandWrites) {
    TempDir dir;
    const auto file = dir.Path() / "qilaa.db";
    auto opened = server::SqliteStorage::Open(file);
    ASSERT_TRUE(opened) << opened.Error();
    auto& storage = **opened;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) ASSERT_TRUE(storage.FindAccount(1));
    });
    constexpr int kWriters = 4, kWrites = 20'000;
    std::atomic<std::uintmax_t> largest{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kWrites / kWriters; ++i) {
                ASSERT_TRUE(storage.PutSetting("LOAD_" + std::to_string(w), std::to_string(i)));
                if (w == 0 && i % 250 == 0) largest = std::max(largest.load(), WalBytes(file));
            }
        });
    }
    for (auto& t : writers) t.join();
    done = true;
    reader.join();
    largest = std::max(largest.load(), WalBytes(file));
    // Each commit adds at least a page: unbounded, 20,000 of them pass 80 MB. Bounded,
    // the WAL holds at most what the writer lets through before it checkpoints itself.
    const server::DatabaseOptions defaults;
    const std::uintmax_t bound = static_cast<std::uintmax_t>(2 * defaults.restartFrames + 512) * (4096 + 24);
    EXPECT_LE(largest.load(), bound);
    auto list = storage.ListSettings();
    ASSERT_TRUE(list);
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_NE(std::find(list->begin(), list->end(),
                            std::pair<std::string, std::string>{"LOAD_" + std::to_string(w),
                                                                std::to_string(kWrites / kWriters - 1)}),
                  list->end());
    }
}

}  // namespace
}  // namespace servertest
