#pragma once
// Thin owners of a PostgreSQL connection (libpq) and its results. Every value reaches SQL
// as a bound parameter of a statement prepared once per connection; no statement text is
// ever built from input.
#include <libpq-fe.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

// One parameter in PostgreSQL's text form; absent is SQL NULL.
class PgParam {
public:
    PgParam(std::int64_t v) : text_(std::to_string(v)) {}             // NOLINT: implicit by design
    PgParam(int v) : text_(std::to_string(v)) {}                      // NOLINT
    PgParam(double v);                                                // NOLINT
    PgParam(std::string_view v) : text_(std::string(v)) {}            // NOLINT
    PgParam(const std::string& v) : text_(v) {}                       // NOLINT
    PgParam(const char* v) : text_(std::string(v)) {}                 // NOLINT
    PgParam(std::optional<std::string_view> v) {                      // NOLINT
        if (v) text_ = std::string(*v);
    }
    PgParam(std::nullopt_t) {}                                        // NOLINT
    const char* Data() const { return text_ ? text_->c_str() : nullptr; }

private:
    std::optional<std::string> text_;
};

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult* r) : r_(r, &PQclear) {}

    // The statement ran (with or without rows).
    bool Ok() const;
    int Rows() const { return r_ ? PQntuples(r_.get()) : 0; }
    bool IsNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
    std::string Text(int row, int col) const { return PQgetvalue(r_.get(), row, col); }
    std::int64_t Int(int row, int col) const;
    double Double(int row, int col) const;
    bool Bool(int row, int col) const { return Text(row, col) == "t"; }
    // Rows the statement inserted, updated or deleted.
    std::int64_t Affected() const;
    // The five-character SQLSTATE of a failure ("23505": a unique constraint), else empty.
    std::string SqlState() const;
    bool UniqueViolation() const { return SqlState() == "23505"; }
    std::string Error() const;
    // "SQLSTATE: message", the form transactions read a collision from.
    std::string Describe() const { return SqlState() + ": " + Error(); }

private:
    std::shared_ptr<PGresult> r_;
};

class PgConnection {
public:
    // Connects to a URL (postgresql://user@host:port/db?...); nullptr with `error` set.
    static std::unique_ptr<PgConnection> Connect(const std::string& url, std::string& error);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs the statement of the fixed text `sql` with `params`, prepared on this connection
    // on first use. Outside a transaction a statement that meets a lost connection is tried
    // once more on a fresh one.
    PgResult Exec(std::string_view sql, std::initializer_list<PgParam> params = {});
    // Runs fixed text without parameters (schema, transaction control); may hold several
    // statements.
    PgResult Run(const char* sql);
    bool Healthy() const { return PQstatus(conn_) == CONNECTION_OK; }
    // Connects again after the server went away; prepared statements start over.
    bool Reset();
    std::string LastError() const;

private:
    explicit PgConnection(PGconn* conn) : conn_(conn) {}
    PgResult ExecOnce(std::string_view sql, std::initializer_list<PgParam> params);

    PGconn* conn_ = nullptr;
    bool inTransaction_ = false;
    std::unordered_map<std::string, std::string> prepared_;  // text -> statement name
};

}  // namespace server
