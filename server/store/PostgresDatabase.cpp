/*
 * Shares a fixed set of PostgreSQL connections between threads and runs jobs on them as
 * transactions. Open connects them all and migrates the schema over the first; after that a Lease
 * takes one from idle_ for its lifetime, waiting on free_ when none is left, and returns it at the
 * end.
 */
#include "server/store/PostgresDatabase.h"

#include "server/store/PostgresMigrations.h"

namespace server {

PostgresDatabase::Lease::Lease(PostgresDatabase& o) : owner(o) {
    std::unique_lock lock(owner.mutex_);
    owner.free_.wait(lock, [&] { return !owner.idle_.empty(); });
    conn = owner.idle_.back();
    owner.idle_.pop_back();
}

PostgresDatabase::Lease::~Lease() {
    // A connection that lost its server is made again before anyone else gets it.
    if (!conn->Healthy()) conn->Reset();
    {
        // Taken only now, so that a slow reconnect above does not block the other leases.
        std::lock_guard lock(owner.mutex_);
        owner.idle_.push_back(conn);
    }
    owner.free_.notify_one();
}

Expected<std::shared_ptr<PostgresDatabase>> PostgresDatabase::Open(const std::string& url, unsigned connections) {
    std::shared_ptr<PostgresDatabase> db(new PostgresDatabase(url));
    for (unsigned i = 0; i < std::max(1u, connections); ++i) {
        std::string error;
        auto conn = PgConnection::Connect(url, error);
        if (!conn) return StoreError{"cannot connect to PostgreSQL: " + error};
        db->idle_.push_back(conn.get());
        db->all_.push_back(std::move(conn));
    }
    std::string error;
    if (!MigratePostgres(*db->all_.front(), error)) return StoreError{error};
    return db;
}

std::optional<std::string> PostgresDatabase::Transaction(const Job& job) {
    // A job may run up to five times, so whatever it sets outside the database must be set afresh
    // on each run.
    constexpr int kAttempts = 5;
    return With([&](PgConnection& c) -> std::optional<std::string> {
        std::string error;
        for (int attempt = 1;; ++attempt) {
            error.clear();
            if (auto begun = c.Run("BEGIN"); !begun.Ok()) return begun.Error();
            if (!job(c, error)) {
                c.Run("ROLLBACK");
                if (error.empty()) return std::nullopt;  // the job's own choice
                // Two transactions collided: the one PostgreSQL chose to abort runs again.
                const bool collided = error.rfind("40001", 0) == 0 || error.rfind("40P01", 0) == 0;
                // The code is matched at the start of error, so a job has to report failures in
                // the form PgResult::Describe gives, such as "40001: message", to be run again.
                if (!collided || attempt == kAttempts) return error;
                continue;
            }
            auto committed = c.Run("COMMIT");
            if (committed.Ok()) return std::nullopt;
            const std::string state = committed.SqlState();
            if ((state != "40001" && state != "40P01") || attempt == kAttempts) return committed.Error();
        }
    });
}

}  // namespace server
