#pragma once
// The server's SQLite file as the stores of one process share it: one write connection
// whose writes are committed in groups, a small pool of read connections (WAL lets them
// read beside the writer) and a thread that checkpoints the WAL so that it stays small.
//
// A write is acknowledged only once the transaction holding it has committed, so a reply
// that says "saved" is never ahead of the file. One writer thread owns the write
// connection: it takes every write queued while the previous commit was under way into
// the next transaction, so under load one commit carries many writes instead of each
// paying for its own. A caller either waits for its write (Write) or hands it over with a
// completion and goes on with other work (WriteAsync); an event loop thus never waits for
// the disk, and the writes of all its waiting requests can share one commit.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/store/Expected.h"
#include "server/store/Sqlite.h"

namespace server {

struct DatabaseOptions {
    unsigned readers = 0;  // 0: one per core, at most 16
    // The checkpointer copies the WAL back into the database this often, and at once
    // when the writer reports `checkpointFrames` pages waiting.
    std::chrono::milliseconds checkpointEvery{250};
    int checkpointFrames = 1000;
    // Past this many pages in the WAL a checkpoint waits for readers to move on so that
    // the WAL can start again from its beginning; past twice as many the writer itself
    // does that before it takes more writes.
    int restartFrames = 4096;
};

class SqliteDatabase {
public:
    // Opens (creating if needed) the file and brings its schema up to date.
    static Expected<std::shared_ptr<SqliteDatabase>> Open(const std::filesystem::path& file,
                                                          DatabaseOptions options = {});
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // A write job runs on the write connection inside a transaction; it returns false to
    // undo its own changes (the other writes of the transaction stay).
    using WriteJob = std::function<bool(SqliteDb&)>;
    // Runs the job and returns once the transaction holding it has committed: true then,
    // false when that transaction could not be committed (nothing of it was kept).
    bool Write(const WriteJob& job);
    // Called with Write's result once the transaction holding the job has ended; on the
    // writer thread, outside any transaction (a blocking Write from there runs at once).
    using WriteDone = std::function<void(bool committed)>;
    // Queues the job and returns at once.
    void WriteAsync(WriteJob job, WriteDone done);

    // Runs `read` on one of the read connections, waiting for one to be free.
    template <class F>
    auto Read(F&& read) {
        ReaderLease lease(*this);
        return read(*lease.db);
    }

    const std::filesystem::path& File() const { return file_; }
    // The pages in the WAL after the writer's last commit (0 after it restarted).
    int WalFrames() const;
    // Writes queued behind the commit under way.
    std::size_t WaitingWrites();

private:
    struct Pending {
        WriteJob job;
        WriteDone done;
    };
    struct ReaderLease {
        explicit ReaderLease(SqliteDatabase& owner);
        ~ReaderLease();
        ReaderLease(const ReaderLease&) = delete;
        ReaderLease& operator=(const ReaderLease&) = delete;
        SqliteDatabase& owner;
        SqliteDb* db;
    };

    SqliteDatabase(std::filesystem::path file, DatabaseOptions options);
    void WriterLoop();
    // Runs the batch in one transaction on the write connection (on the writer thread).
    bool CommitBatch(const std::vector<Pending>& batch);
    bool RunInSavepoint(const WriteJob& job);
    void CheckpointLoop();
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int frames);

    std::filesystem::path file_;
    DatabaseOptions options_;

    std::mutex writeMutex_;  // the queue
    std::condition_variable writeWanted_;
    std::vector<Pending> queue_;
    bool writerStopping_ = false;
    std::atomic<int> walFrames_{0};
    SqliteDb writer_;  // used only by the writer thread
    std::thread writerThread_;

    std::mutex readMutex_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<SqliteDb>> readers_;
    std::vector<SqliteDb*> idle_;

    std::mutex checkpointMutex_;
    // Held while a checkpoint runs: a writer past the WAL's bound waits for the
    // checkpointer's pass to end instead of being told busy and writing on.
    std::mutex checkpointRunning_;
    std::condition_variable checkpointWake_;
    bool checkpointWanted_ = false;
    bool stopping_ = false;
    SqliteDb checkpointer_;
    std::thread checkpointThread_;
};

}  // namespace server
