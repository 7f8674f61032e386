#include "server/store/Sqlite.h"

#include <utility>

#include "server/store/Migrations.h"

namespace server {

// A failed prepare leaves `stmt_` null instead of throwing. Valid() then answers false and Step()
// answers SQLITE_MISUSE, so a caller learns of bad SQL at either point.
Statement::Statement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source is left null, and finalizing null does nothing, so the handle is released once. The
// statement cache relies on this when it moves a new Statement into the map.
Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's buffer may go away
    // before Step.
    sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, std::optional<std::string_view> value) {
    return value ? Bind(index, *value) : BindNull(index);
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

int Statement::Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    // The size is asked for after the text, since the text call may convert the value and the byte
    // count must be that of the converted form. Using the count keeps text with embedded zero
    // bytes whole; NULL becomes an empty string, and IsNull tells the two apart.
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

void Statement::Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

SqliteDb::~SqliteDb() {
    // Statements are finalized before their connection closes, because the map would otherwise be
    // destroyed only after this body.
    prepared_.clear();
    sqlite3_close_v2(db_);
}

Statement& SqliteDb::Prepared(std::string_view sql) {
    auto it = prepared_.find(sql);
    // References into an unordered_map survive later insertions, so a Statement handed out here
    // stays valid while other texts are prepared.
    if (it == prepared_.end()) it = prepared_.emplace(std::string(sql), Statement(db_, sql)).first;
    return it->second;
}

bool SqliteDb::Run(std::string_view sql) {
    StatementUse use(Prepared(sql));
    return use->Step() == SQLITE_DONE;
}

bool OpenDatabase(SqliteDb& db, const std::filesystem::path& file, ConnectionRole role, std::string& error) {
    const auto fail = [&] {
        error = file.string() + ": " + error;
        return false;
    };
    if (!db.Open(file.string(), error)) return fail();
    // Connections of one process (and the operator's commands) share the file: a write
    // waits for the other writer's commit rather than failing at once.
    sqlite3_busy_timeout(db.Handle(), 5000);
    const std::string sizeLimit = "PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimitBytes);
    const bool pragmas = db.Exec("PRAGMA journal_mode=WAL", &error) &&
                         db.Exec("PRAGMA synchronous=NORMAL", &error) &&
                         db.Exec("PRAGMA foreign_keys=ON", &error) && db.Exec(sizeLimit.c_str(), &error);
    if (!pragmas) return fail();
    if (role == ConnectionRole::Writer && !Migrate(db, error)) return fail();
    return true;
}

void PrepareSqliteForServer() {
    // SQLite's memory statistics take one process-wide mutex on every allocation, which
    // every connection of every thread shares; nothing here reads them.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

bool SqliteDb::Open(const std::string& path, std::string& error) {
    // NOMUTEX drops SQLite's lock on the connection, so two threads must never use one SqliteDb at
    // the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    // With extended codes a step reports SQLITE_CONSTRAINT_UNIQUE rather than plain
    // SQLITE_CONSTRAINT, which ChangeJob in the player state store depends on.
    sqlite3_extended_result_codes(db_, 1);
    return true;
}

bool SqliteDb::Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

std::string SqliteDb::LastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

Transaction::Transaction(SqliteDb& db) : db_(db) { started_ = db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (started_ && !done_) db_.Exec("ROLLBACK");
}

bool Transaction::Commit() {
    if (!started_ || done_) return false;
    // `done_` is set only by a successful COMMIT, so after a failed one the destructor still rolls
    // back.
    done_ = db_.Exec("COMMIT");
    return done_;
}

}  // namespace server
