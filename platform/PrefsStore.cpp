#include "platform/PrefsStore.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Expected.h"
#include "platform/Log.h"
#include "platform/Profile.h"

namespace platform {
namespace {

// The kind column says which slot a key holds; reading another slot gives its default.
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

enum Stmt : std::size_t { kGet, kSet, kHas, kDelete, kDeleteAll, kBegin, kCommit, kRollback, kCount };

constexpr std::array<const char*, kCount> kSql = {
    "SELECT kind, value FROM prefs WHERE key = ?1",
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "SELECT 1 FROM prefs WHERE key = ?1",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Failures that say nothing about the file itself: moving it aside would not help.
bool Transient(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL ||
           primary == SQLITE_NOMEM || primary == SQLITE_INTERRUPT;
}

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

std::unique_ptr<PrefsStore>& DeviceSlot() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}

}  // namespace

struct PrefsStore::Impl {
    std::filesystem::path path;
    sqlite3* db = nullptr;
    std::array<sqlite3_stmt*, kCount> stmts{};
    bool persistent = false;
    int depth = 0;             // open Transaction objects
    bool txFailed = false;     // BEGIN or a write inside the open transaction failed

    ~Impl() { Close(); }

    void Close() {
        for (auto*& s : stmts) {
            sqlite3_finalize(s);
            s = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    std::string DbError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    static constexpr std::string_view kCreateTable =
        "CREATE TABLE IF NOT EXISTS prefs("
        "  key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;";

    // The SQLite code of the first failing step of the last TryOpen (SQLITE_OK after one
    // that worked): whether moving the file aside may help depends on it.
    int openCode = SQLITE_OK;

    Error OpenFailed(int rc, std::string message) {
        openCode = rc;
        return Error{std::move(message)};
    }

    // Opens the file (or ":memory:") and makes it ready; the first failing step's text
    // otherwise, with its code in openCode.
    Expected<void> TryOpen(const std::string& file) {
        openCode = SQLITE_OK;
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) return OpenFailed(rc, DbError());
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 500);
        // WAL with synchronous=NORMAL: a commit is in the log (and the OS's cache) when
        // the call returns, so killing the process loses nothing, and a write costs one
        // append rather than two fsyncs. The exclusive lock (taken before WAL so the log
        // index lives in our memory, not a shared file) halves the cost of a write and
        // keeps a second game on the same profile from interleaving with this one.
        const std::string setup = std::string(
                                      "PRAGMA locking_mode = EXCLUSIVE;"
                                      "PRAGMA journal_mode = WAL;"
                                      "PRAGMA synchronous = NORMAL;") +
                                  std::string(kCreateTable);
        char* msg = nullptr;
        rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            std::string text = msg ? msg : DbError();
            sqlite3_free(msg);
            return OpenFailed(rc, std::move(text));
        }
        // A damaged page may hide until it is read; look at every page once on open.
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        std::string problem;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            if (rc == SQLITE_ROW) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
                std::string verdict = text ? text : "";
                rc = verdict == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
                if (rc != SQLITE_OK) problem = "integrity check: " + verdict;
            } else if (rc != SQLITE_DONE) {
                problem = DbError();
            } else {
                rc = SQLITE_OK;
            }
        } else {
            problem = DbError();
        }
        sqlite3_finalize(check);
        if (rc != SQLITE_OK) return OpenFailed(rc, std::move(problem));
        for (std::size_t i = 0; i < kCount; ++i) {
            rc = sqlite3_prepare_v3(db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts[i], nullptr);
            if (rc != SQLITE_OK) return OpenFailed(rc, DbError());
        }
        return {};
    }

    // Keeps the unusable file (and its log) under a new name so nothing is lost for good.
    void MoveAside() {
        std::string suffix = ".corrupt-" + std::to_string(std::time(nullptr));
        for (const char* tail : {"", "-wal", "-shm"}) {
            std::filesystem::path from = path.string() + tail;
            std::error_code ec;
            if (!std::filesystem::exists(from, ec)) continue;
            std::filesystem::path to = path.string() + suffix + tail;
            std::filesystem::rename(from, to, ec);
            if (ec) {
                Log::Error("cannot move {} aside: {}", from.string(), ec.message());
            } else if (*tail == '\0') {
                Log::Error("preferences store {} moved aside to {}", path.string(), to.string());
            }
        }
    }

    // A store this game wrote is never empty (its table is there from the first open),
    // unless its pages still wait in the write-ahead log beside it. An empty one lost
    // its data, and is damage like any other.
    bool EmptyFile() const {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) != 0 || ec)
            return false;
        const std::filesystem::path wal = path.string() + "-wal";
        const auto walSize = std::filesystem::file_size(wal, ec);
        return ec || walSize == 0;
    }

    // A new store is made beside its place and moved in once its table is written, so a
    // game killed during its very first open leaves no empty file that would read as
    // damage. On any trouble the ordinary open below makes it in place.
    void CreateInPlaceOfNothing() {
        std::error_code ec;
        if (std::filesystem::exists(path, ec) || ec) return;
        const std::string fresh = path.string() + ".new";
        for (const char* tail : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(fresh + tail, ec);
        sqlite3* made = nullptr;
        int rc = sqlite3_open_v2(fresh.c_str(), &made, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(made, std::string(kCreateTable).c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(made);  // the table is in the file itself: no log is left beside it
        if (rc == SQLITE_OK) std::filesystem::rename(fresh, path, ec);
        if (rc != SQLITE_OK || ec) std::filesystem::remove(fresh, ec);
    }

    void Open() {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        CreateInPlaceOfNothing();
        if (EmptyFile()) {
            Log::Error("preferences store {} is empty; keeping it aside and starting a fresh one", path.string());
            MoveAside();
        }
        Expected<void> opened = TryOpen(path.string());
        if (!opened && !Transient(openCode) && std::filesystem::exists(path, ec)) {
            Log::Error("preferences store {} cannot be used ({}); keeping it aside and starting a fresh one",
                path.string(), opened.error().message);
            Close();
            MoveAside();
            opened = TryOpen(path.string());
        }
        if (opened) {
            persistent = true;
            return;
        }
        Log::Error("preferences store {} cannot be opened ({}); values of this run will not be kept",
            path.string(), opened.error().message);
        Close();
        if (Expected<void> memory = TryOpen(":memory:"); !memory) {
            Log::Error("in-memory preferences store failed too: {}", memory.error().message);
            Close();
        }
    }

    // Runs a write statement whose parameters are bound; false after logging on failure.
    // The message is only put together on failure: writes are on the game's hot path.
    bool Write(sqlite3_stmt* s, const char* action, std::string_view key) {
        if (!s) return false;
        auto describe = [&] {
            return "preferences store " + path.string() + ": " + action +
                   (key.empty() ? std::string() : " " + Quoted(key));
        };
        if (depth > 0 && txFailed) {
            // Running it on its own would break the group's all-or-nothing promise.
            sqlite3_clear_bindings(s);
            Log::Error("{} refused: its transaction already failed", describe());
            return false;
        }
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc == SQLITE_DONE) return true;
        Log::Error("{} failed: {}", describe(), DbError());
        if (depth > 0) txFailed = true;
        return false;
    }

    bool Set(std::string_view key, int kind, auto bindValue, const char* action) {
        sqlite3_stmt* s = stmts[kSet];
        if (!s) return false;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, kind);
        bindValue(s);
        return Write(s, action, key);
    }

    // Steps the get statement for key; calls read(stmt) when it holds a value of kind.
    template <typename T, typename Read>
    T Get(std::string_view key, int kind, T fallback, Read read) const {
        sqlite3_stmt* s = stmts[kGet];
        if (!s) return fallback;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        T result = fallback;
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            if (sqlite3_column_int(s, 0) == kind) result = read(s);
        } else if (rc != SQLITE_DONE) {
            Log::Error("preferences store {}: reading {} failed: {}", path.string(), Quoted(key), DbError());
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return result;
    }

    void Exec(Stmt which) {
        sqlite3_stmt* s = stmts[which];
        if (!s) return;
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            Log::Error("preferences store {}: {} failed: {}", path.string(), kSql[which], DbError());
            if (which == kBegin) txFailed = true;
        }
    }
};

PrefsStore& PrefsStore::Device() {
    auto& slot = DeviceSlot();
    if (!slot) slot = std::make_unique<PrefsStore>(Profile::Dir() / "prefs.sqlite");
    return *slot;
}

void PrefsStore::CloseDevice() { DeviceSlot().reset(); }

PrefsStore::PrefsStore(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->Open();
}

PrefsStore::~PrefsStore() = default;

int32_t PrefsStore::GetInt(std::string_view key) const {
    return impl_->Get<int32_t>(key, kInt, 0, [](sqlite3_stmt* s) { return sqlite3_column_int(s, 1); });
}

float PrefsStore::GetFloat(std::string_view key) const {
    return impl_->Get<float>(key, kFloat, 0.0f, [](sqlite3_stmt* s) {
        // SQLite keeps NaN as NULL.
        if (sqlite3_column_type(s, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
        return static_cast<float>(sqlite3_column_double(s, 1));
    });
}

std::string PrefsStore::GetString(std::string_view key) const {
    return impl_->Get<std::string>(key, kString, std::string(), [](sqlite3_stmt* s) {
        auto* text = static_cast<const char*>(sqlite3_column_blob(s, 1));
        int size = sqlite3_column_bytes(s, 1);
        return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    });
}

bool PrefsStore::SetInt(std::string_view key, int32_t value) {
    return impl_->Set(key, kInt, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); }, "writing int");
}

bool PrefsStore::SetFloat(std::string_view key, float value) {
    return impl_->Set(
        key, kFloat, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, static_cast<double>(value)); },
        "writing float");
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    return impl_->Set(
        key, kString,
        [value](sqlite3_stmt* s) {
            // Bound as a blob so embedded NULs and any bytes come back exactly as given.
            sqlite3_bind_blob(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        },
        "writing string");
}

bool PrefsStore::HasKey(std::string_view key) const {
    sqlite3_stmt* s = impl_->stmts[kHas];
    if (!s) return false;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::Error("preferences store {}: testing {} failed: {}", impl_->path.string(), Quoted(key), impl_->DbError());
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_ROW;
}

bool PrefsStore::DeleteKey(std::string_view key) {
    sqlite3_stmt* s = impl_->stmts[kDelete];
    if (!s) return false;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return impl_->Write(s, "deleting", key);
}

bool PrefsStore::DeleteAll() { return impl_->Write(impl_->stmts[kDeleteAll], "deleting all keys", {}); }

const std::filesystem::path& PrefsStore::Path() const { return impl_->path; }

bool PrefsStore::Persistent() const { return impl_->persistent; }

PrefsStore::Transaction::Transaction(PrefsStore& store) : store_(store) {
    auto& impl = *store_.impl_;
    if (impl.depth++ == 0) {
        impl.txFailed = false;
        impl.Exec(kBegin);
    }
}

PrefsStore::Transaction::~Transaction() {
    auto& impl = *store_.impl_;
    if (--impl.depth > 0) return;
    // A failed write leaves the others of the group unsent: all or nothing.
    if (impl.txFailed) {
        Log::Error("preferences store {}: a write of a transaction failed; none of its writes were kept",
            impl.path.string());
        if (impl.db && sqlite3_get_autocommit(impl.db) == 0) impl.Exec(kRollback);
    } else {
        impl.Exec(kCommit);
        if (impl.db && sqlite3_get_autocommit(impl.db) == 0) impl.Exec(kRollback);
    }
    impl.txFailed = false;
}

}  // namespace platform
