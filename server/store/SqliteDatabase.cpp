/*
 * Runs the store's writes on one thread and its reads on a pool of leased connections. Writes
 * enter a queue; the writer thread takes the whole queue as one batch, commits it in one
 * transaction and then calls each completion with the result. Each commit reports the WAL's length
 * through a hook, which wakes the checkpoint thread when the log has grown enough. Queue, reader
 * pool and checkpoint flags each have their own mutex, and none of these is held while SQL runs; a
 * fourth mutex keeps the two threads' checkpoints apart.
 */
#include "server/store/SqliteDatabase.h"

#include <algorithm>

#include "server/Log.h"

namespace server {

SqliteDatabase::SqliteDatabase(std::filesystem::path file, DatabaseOptions options)
    : file_(std::move(file)), options_(options) {}

Expected<std::shared_ptr<SqliteDatabase>> SqliteDatabase::Open(const std::filesystem::path& file,
                                                               DatabaseOptions options) {
    std::shared_ptr<SqliteDatabase> d(new SqliteDatabase(file, options));
    std::string error;
    // The writer opens first because it creates the file and migrates the schema that the readers
    // then find in place.
    if (!OpenDatabase(d->writer_, file, ConnectionRole::Writer, error)) return StoreError{error};
    // The hook replaces SQLite's own checkpoint-on-commit, which would make a request
    // wait for the disk; the checkpointer thread does it instead.
    sqlite3_wal_hook(d->writer_.Handle(), &SqliteDatabase::OnWalCommit, d.get());
    unsigned readers = options.readers;
    // hardware_concurrency may answer 0 when the count is unknown; the clamp makes that 2 readers,
    // while 32 cores give 16. A count set in the options is taken as it is.
    if (readers == 0) readers = std::clamp(std::thread::hardware_concurrency(), 2u, 16u);
    for (unsigned i = 0; i < readers; ++i) {
        auto reader = std::make_unique<SqliteDb>();
        if (!OpenDatabase(*reader, file, ConnectionRole::Reader, error)) return StoreError{error};
        d->idle_.push_back(reader.get());
        d->readers_.push_back(std::move(reader));
    }
    if (!OpenDatabase(d->checkpointer_, file, ConnectionRole::Reader, error)) return StoreError{error};
    // The threads start last, so a failed open above returns with none running, and the
    // destructor's joinable() tests skip them.
    d->checkpointThread_ = std::thread([raw = d.get()] { raw->CheckpointLoop(); });
    d->writerThread_ = std::thread([raw = d.get()] { raw->WriterLoop(); });
    return d;
}

// The writer is stopped before the checkpointer. Writes that completions queue during the drain
// are committed too, because WriterLoop returns only when it finds the queue empty.
SqliteDatabase::~SqliteDatabase() {
    if (writerThread_.joinable()) {
        {
            std::lock_guard lock(writeMutex_);
            writerStopping_ = true;
        }
        writeWanted_.notify_all();
        writerThread_.join();  // commits what is still queued first
    }
    if (checkpointThread_.joinable()) {
        {
            std::lock_guard lock(checkpointMutex_);
            stopping_ = true;
        }
        checkpointWake_.notify_all();
        checkpointThread_.join();
    }
}

std::size_t SqliteDatabase::WaitingWrites() {
    std::lock_guard lock(writeMutex_);
    return queue_.size();
}

int SqliteDatabase::WalFrames() const { return walFrames_.load(std::memory_order_relaxed); }

// SQLite calls this on the writer thread after a commit, so it only stores the count and raises a
// flag. Any result other than SQLITE_OK would be reported as an error of the statement that
// committed.
int SqliteDatabase::OnWalCommit(void* self, sqlite3*, const char*, int frames) {
    auto* d = static_cast<SqliteDatabase*>(self);
    d->walFrames_.store(frames, std::memory_order_relaxed);
    if (frames >= d->options_.checkpointFrames) {
        {
            std::lock_guard lock(d->checkpointMutex_);
            d->checkpointWanted_ = true;
        }
        d->checkpointWake_.notify_one();
    }
    return SQLITE_OK;
}

void SqliteDatabase::CheckpointLoop() {
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
        checkpointWake_.wait_for(lock, options_.checkpointEvery, [this] { return stopping_ || checkpointWanted_; });
        if (stopping_) break;
        checkpointWanted_ = false;
        // The mutex is released while the checkpoint runs, so OnWalCommit never waits for the
        // disk. A request raised meanwhile stays in `checkpointWanted_`, and the next wait returns
        // at once.
        lock.unlock();
        {
            std::lock_guard running(checkpointRunning_);
            int log = 0, copied = 0;
            sqlite3* h = checkpointer_.Handle();
            int rc = sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
            // Readers that always hold an older snapshot keep a passive checkpoint from ever
            // finishing, and the WAL from starting again: past the bound, wait for them.
            if (rc == SQLITE_OK && log >= options_.restartFrames)
                rc = sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_RESTART, &log, &copied);
            // Busy is an expected answer when readers or the writer are in the way; the next round
            // tries again.
            if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                Log::Warning("storage: checkpoint failed: " + checkpointer_.LastError());
        }
        lock.lock();
    }
}

void SqliteDatabase::WriteAsync(WriteJob job, WriteDone done) {
    {
        std::lock_guard lock(writeMutex_);
        queue_.push_back(Pending{std::move(job), std::move(done)});
    }
    writeWanted_.notify_one();
}

bool SqliteDatabase::Write(const WriteJob& job) {
    // A completion that writes again is already on the writer thread, between two
    // transactions: queueing would wait for itself.
    if (std::this_thread::get_id() == writerThread_.get_id()) {
        std::vector<Pending> alone;
        alone.push_back(Pending{job, nullptr});
        return CommitBatch(alone);
    }
    struct Wait {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool committed = false;
    } wait;
    // The job is passed by reference, which holds because this call blocks until the completion
    // has run. The completion notifies while holding the mutex, so the waiter cannot return and
    // destroy `wait` during the notify.
    WriteAsync(std::cref(job), [&wait](bool committed) {
        std::lock_guard lock(wait.mutex);
        wait.committed = committed;
        wait.done = true;
        wait.ended.notify_one();
    });
    std::unique_lock lock(wait.mutex);
    wait.ended.wait(lock, [&] { return wait.done; });
    return wait.committed;
}

void SqliteDatabase::WriterLoop() {
    std::vector<Pending> batch;
    std::unique_lock lock(writeMutex_);
    for (;;) {
        writeWanted_.wait(lock, [this] { return writerStopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        // Swapping takes everything queued so far: five writes that arrived during one commit
        // share the next one. The lock is then dropped, so callers can queue during the commit and
        // completions can call WriteAsync.
        batch.swap(queue_);
        lock.unlock();
        const bool committed = CommitBatch(batch);
        for (Pending& p : batch)
            if (p.done) p.done(committed);
        batch.clear();
        lock.lock();
    }
}

// Lets one job of a group fail without losing the others. False means the transaction itself is
// unusable, not that the job declined.
bool SqliteDatabase::RunInSavepoint(const WriteJob& job) {
    if (!writer_.Run("SAVEPOINT write_job")) return false;
    if (!job(writer_)) {
        // An error may have ended the whole transaction already; then there is no
        // savepoint left to return to.
        if (sqlite3_get_autocommit(writer_.Handle())) return false;
        writer_.Run("ROLLBACK TO write_job");
    }
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE is needed on both
    // paths.
    return writer_.Run("RELEASE write_job");
}

// The result speaks for the transaction, not for the jobs: a job that returned false is undone and
// the answer can still be true, so jobs report their own failures through state they share with
// the caller.
bool SqliteDatabase::CommitBatch(const std::vector<Pending>& batch) {
    // The checkpointer has fallen behind a long burst of writes: bound the WAL here.
    if (walFrames_.load(std::memory_order_relaxed) >= 2 * options_.restartFrames) {
        // A checkpoint under way would answer busy at once and let the WAL grow on.
        std::lock_guard running(checkpointRunning_);
        sqlite3_wal_checkpoint_v2(writer_.Handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        walFrames_.store(0, std::memory_order_relaxed);
    }
    // IMMEDIATE takes the write lock up front, so a job that reads and then writes cannot find
    // that another connection wrote in between.
    if (!writer_.Run("BEGIN IMMEDIATE")) {
        Log::Error("storage: cannot start a write: " + writer_.LastError());
        return false;
    }
    if (batch.size() == 1) {
        // Alone, a job needs no savepoint: undoing it is undoing the transaction.
        if (!batch.front().job(writer_)) {
            if (!sqlite3_get_autocommit(writer_.Handle())) writer_.Run("ROLLBACK");
            return true;
        }
    } else {
        for (const Pending& p : batch) {
            // Some errors make SQLite end the transaction by itself. Carrying on would commit each
            // later job on its own, so the group is given up.
            if (!RunInSavepoint(p.job) || sqlite3_get_autocommit(writer_.Handle())) {
                Log::Error("storage: a write failed its whole group: " + writer_.LastError());
                if (!sqlite3_get_autocommit(writer_.Handle())) writer_.Run("ROLLBACK");
                return false;
            }
        }
    }
    if (writer_.Run("COMMIT")) return true;
    Log::Error("storage: commit failed: " + writer_.LastError());
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    if (!sqlite3_get_autocommit(writer_.Handle())) writer_.Run("ROLLBACK");
    return false;
}

SqliteDatabase::ReaderLease::ReaderLease(SqliteDatabase& o) : owner(o) {
    std::unique_lock lock(owner.readMutex_);
    owner.readerFree_.wait(lock, [&] { return !owner.idle_.empty(); });
    // The connection returned last is taken first, so light load keeps using the same few, whose
    // statements are already prepared.
    db = owner.idle_.back();
    owner.idle_.pop_back();
}

SqliteDatabase::ReaderLease::~ReaderLease() {
    {
        std::lock_guard lock(owner.readMutex_);
        owner.idle_.push_back(db);
    }
    owner.readerFree_.notify_one();
}

}  // namespace server
