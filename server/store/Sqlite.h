#pragma once
// Thin owners of an SQLite connection and its prepared statements. Every value reaches
// SQL through a bound parameter; no statement text is ever built from input.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/model/StringHash.h"

namespace server {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Valid() const { return stmt_ != nullptr; }
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view value);
    Statement& Bind(int index, std::optional<std::string_view> value);
    Statement& BindNull(int index);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;
    // Ready for the next use, bindings cleared.
    void Reset();

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a cached statement when the scope that used it ends, whatever path it took.
class StatementUse {
public:
    explicit StatementUse(Statement& s) : s_(s) {}
    ~StatementUse() { s_.Reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    Statement* operator->() { return &s_; }
    Statement& operator*() { return s_; }

private:
    Statement& s_;
};

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    bool Open(const std::string& path, std::string& error);
    sqlite3* Handle() const { return db_; }
    // Runs fixed statement text (schema, pragmas, transaction control) only.
    bool Exec(const char* sql, std::string* error = nullptr);
    std::string LastError() const;
    // The statement of the fixed text `sql`, prepared on first use and kept with the
    // connection. Use it through a StatementUse so that it is reset after each use.
    Statement& Prepared(std::string_view sql);
    // Runs a fixed statement that returns no rows (transaction control) through the
    // prepared cache.
    bool Run(std::string_view sql);

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Statement, StringHash, std::equal_to<>> prepared_;
};

// Process-wide SQLite settings of the server; call at start, before any other thread or
// connection uses SQLite.
void PrepareSqliteForServer();

// What a connection of the server's database file is for: the writer also brings the
// schema up to date; readers and the checkpointer only read.
enum class ConnectionRole { Writer, Reader };

// The bound the WAL file is truncated to once it has been checkpointed.
inline constexpr std::int64_t kWalSizeLimitBytes = 16 * 1024 * 1024;

// Opens a connection of the server's database file the one way every store does: WAL,
// NORMAL synchronisation (a commit survives the process being killed), foreign keys, a
// busy time-out and journal_size_limit; a writer also applies the migrations.
bool OpenDatabase(SqliteDb& db, const std::filesystem::path& file, ConnectionRole role, std::string& error);

// BEGIN IMMEDIATE ... COMMIT, rolled back unless Commit() succeeded.
class Transaction {
public:
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool Started() const { return started_; }
    bool Commit();

private:
    SqliteDb& db_;
    bool started_ = false;
    bool done_ = false;
};

}  // namespace server
