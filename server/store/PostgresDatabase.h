#pragma once
// A PostgreSQL database as the stores of one process share it: a pool of connections,
// each statement prepared once per connection, and transactions that are tried again
// when PostgreSQL answers that two of them collided. Several server processes can use
// one database at once; the schema is brought up to date once, under a lock, by
// whichever of them opens it first.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/model/Metrics.h"
#include "server/store/Expected.h"
#include "server/store/Postgres.h"

namespace server {

class PostgresDatabase {
public:
    // Connects `connections` times (at least 1) to the URL and migrates the schema.
    static Expected<std::shared_ptr<PostgresDatabase>> Open(const std::string& url, unsigned connections);

    // Runs `use` on a free connection, waiting for one.
    template <class F>
    auto With(F&& use) {
        Timed timed(times_.get());
        Lease lease(*this);
        return use(*lease.conn);
    }
    // Times every use of a connection (the wait for one included) into `times`.
    void TimeInto(std::shared_ptr<StorageTimes> times) { times_ = std::move(times); }

    // Runs `job` between BEGIN and COMMIT. The job returns false to roll back (with
    // `error` set when that is a failure). A transaction that PostgreSQL aborted as a
    // serialization failure or deadlock is run again from the start, a few times.
    using Job = std::function<bool(PgConnection&, std::string& error)>;
    std::optional<std::string> Transaction(const Job& job);

    const std::string& Url() const { return url_; }

private:
    struct Lease {
        explicit Lease(PostgresDatabase& owner);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PostgresDatabase& owner;
        PgConnection* conn;
    };
    explicit PostgresDatabase(std::string url) : url_(std::move(url)) {}

    struct Timed {
        explicit Timed(StorageTimes* t) : times(t) {}
        ~Timed() {
            if (times) times->Observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        Timed(const Timed&) = delete;
        Timed& operator=(const Timed&) = delete;
        StorageTimes* times;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    };

    std::string url_;
    std::shared_ptr<StorageTimes> times_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<PgConnection>> all_;
    std::vector<PgConnection*> idle_;
};

}  // namespace server
