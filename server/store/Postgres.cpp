/*
 * Runs SQL over one libpq connection and reads the answers from their text format. Exec goes
 * through ExecOnce, which prepares each distinct text once and remembers its name in prepared_,
 * while Run sends plain text and follows BEGIN, COMMIT and ROLLBACK in inTransaction_. That flag
 * decides whether a lost connection may be renewed on the spot, since Reset discards both the
 * names and an open transaction.
 */
#include "server/store/Postgres.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace server {
namespace {

bool Begins(std::string_view sql, std::string_view word) {
    return sql.size() >= word.size() && strncasecmp(sql.data(), word.data(), word.size()) == 0;
}

}  // namespace

// With {} fmt writes the shortest text that reads back as the same double, so no precision is
// lost: 0.1 is sent as 0.1.
PgParam::PgParam(double v) : text_(fmt::format("{}", v)) {}

bool PgResult::Ok() const {
    if (!r_) return false;
    const auto status = PQresultStatus(r_.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::int64_t PgResult::Int(int row, int col) const {
    const char* s = PQgetvalue(r_.get(), row, col);
    std::int64_t v = 0;
    // SQL NULL arrives from libpq as an empty string, which leaves v at 0; IsNull tells it from a
    // stored zero.
    std::from_chars(s, s + std::strlen(s), v);
    return v;
}

double PgResult::Double(int row, int col) const { return std::strtod(PQgetvalue(r_.get(), row, col), nullptr); }

std::int64_t PgResult::Affected() const {
    if (!r_) return 0;
    const char* s = PQcmdTuples(r_.get());
    std::int64_t v = 0;
    // libpq gives an empty string for statements that count no rows, which leaves 0.
    std::from_chars(s, s + std::strlen(s), v);
    return v;
}

std::string PgResult::SqlState() const {
    if (!r_) return {};
    const char* s = PQresultErrorField(r_.get(), PG_DIAG_SQLSTATE);
    return s ? s : "";
}

std::string PgResult::Error() const {
    if (!r_) return "no connection to the database";
    std::string e = PQresultErrorMessage(r_.get());
    while (!e.empty() && (e.back() == '\n' || e.back() == ' ')) e.pop_back();
    return e;
}

std::unique_ptr<PgConnection> PgConnection::Connect(const std::string& url, std::string& error) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (conn == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
        while (!error.empty() && error.back() == '\n') error.pop_back();
        PQfinish(conn);
        return nullptr;
    }
    // Notices (an existing object skipped, say) are not the server's log's business.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return std::unique_ptr<PgConnection>(new PgConnection(conn));
}

PgConnection::~PgConnection() {
    if (conn_) PQfinish(conn_);
}

bool PgConnection::Reset() {
    // Prepared statements belong to the server session, so the old names mean nothing on the new
    // one.
    prepared_.clear();
    inTransaction_ = false;
    PQreset(conn_);
    return Healthy();
}

std::string PgConnection::LastError() const {
    std::string e = PQerrorMessage(conn_);
    while (!e.empty() && e.back() == '\n') e.pop_back();
    return e;
}

PgResult PgConnection::ExecOnce(std::string_view sql, std::initializer_list<PgParam> params) {
    auto it = prepared_.find(std::string(sql));
    if (it == prepared_.end()) {
        const std::string name = "q" + std::to_string(prepared_.size() + 1);
        // With no parameter types given, the server infers them from the statement.
        PgResult made(PQprepare(conn_, name.c_str(), std::string(sql).c_str(), 0, nullptr));
        if (!made.Ok()) return made;
        it = prepared_.emplace(std::string(sql), name).first;
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p.Data());
    return PgResult(PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                   nullptr, 0));
}

PgResult PgConnection::Exec(std::string_view sql, std::initializer_list<PgParam> params) {
    PgResult r = ExecOnce(sql, params);
    // Inside a transaction no retry is made: the statements before this one were lost with the old
    // session, and running this one alone would apply half the work.
    if (!r.Ok() && !inTransaction_ && !Healthy() && Reset()) r = ExecOnce(sql, params);
    return r;
}

PgResult PgConnection::Run(const char* sql) {
    const std::string_view text(sql);
    if (!inTransaction_ && !Healthy()) Reset();
    PgResult r(PQexec(conn_, sql));
    if (Begins(text, "BEGIN") && r.Ok()) inTransaction_ = true;
    if (Begins(text, "COMMIT") || Begins(text, "ROLLBACK")) inTransaction_ = false;
    return r;
}

}  // namespace server
