#include "server/store/Migrations.h"

#include <array>

#include "server/model/GlobalSettings.h"

namespace server {
namespace {

struct Migration {
    int version;
    bool (*apply)(SqliteDb& db, std::string& error);
};

bool CreateSchema(SqliteDb& db, std::string& error) {
    return db.Exec(R"sql(
        CREATE TABLE accounts(
            id            INTEGER PRIMARY KEY,
            custom_id     TEXT UNIQUE,
            profile_id    TEXT UNIQUE,
            base_id       INTEGER NOT NULL DEFAULT 0,
            display_name  TEXT COLLATE NOCASE UNIQUE,
            avatar        TEXT NOT NULL DEFAULT '',
            rank          INTEGER NOT NULL DEFAULT 0,
            gpgs_id       TEXT,
            client_group  TEXT,
            language      TEXT,
            os            TEXT,
            apple_user_id TEXT,
            email         TEXT,
            push_token    TEXT,
            created_at    INTEGER NOT NULL,
            last_login_at INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE tokens(
            hash              TEXT PRIMARY KEY,
            account_id        INTEGER NOT NULL REFERENCES accounts(id),
            device_account_id INTEGER NOT NULL REFERENCES accounts(id),
            expires_at        INTEGER NOT NULL) WITHOUT ROWID;
        CREATE INDEX tokens_by_device ON tokens(device_account_id, expires_at);
        CREATE TABLE settings(
            name  TEXT PRIMARY KEY,
            value TEXT NOT NULL) WITHOUT ROWID;
        CREATE TABLE recent_questions(
            account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
            ids        TEXT NOT NULL);
    )sql", &error);
}

bool SeedSettings(SqliteDb& db, std::string& error) {
    Statement insert(db.Handle(), "INSERT OR IGNORE INTO settings(name, value) VALUES(?1, ?2)");
    if (!insert.Valid()) {
        error = db.LastError();
        return false;
    }
    for (const auto& s : DefaultSettings()) {
        insert.Bind(1, s.name).Bind(2, s.value);
        const int rc = insert.Step();
        insert.Reset();
        if (rc != SQLITE_DONE) {
            error = db.LastError();
            return false;
        }
    }
    return true;
}

// The player's own state: cloud save, player data, timers, account saves by slot and
// what the catalogue services record.
bool CreatePlayerStateTables(SqliteDb& db, std::string& error) {
    return db.Exec(R"sql(
        CREATE TABLE cloud_saves(
            account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
            payload    TEXT NOT NULL,
            version    INTEGER NOT NULL,
            updated_at INTEGER NOT NULL);
        CREATE TABLE player_data(
            account_id    INTEGER NOT NULL REFERENCES accounts(id),
            game          TEXT NOT NULL,
            castle_node   TEXT NOT NULL,
            persoal_score REAL NOT NULL,
            updated_at    INTEGER NOT NULL,
            PRIMARY KEY(account_id, game)) WITHOUT ROWID;
        CREATE TABLE timers(
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            name       TEXT NOT NULL,
            start_time INTEGER NOT NULL,
            duration   INTEGER NOT NULL,
            PRIMARY KEY(account_id, name)) WITHOUT ROWID;
        CREATE TABLE slot_saves(
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            slot       TEXT NOT NULL,
            value      TEXT NOT NULL,
            updated_at INTEGER NOT NULL,
            PRIMARY KEY(account_id, slot)) WITHOUT ROWID;
        CREATE TABLE player_marks(
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            kind       TEXT NOT NULL,
            key        TEXT NOT NULL,
            marked_at  INTEGER NOT NULL,
            PRIMARY KEY(account_id, kind, key)) WITHOUT ROWID;
        CREATE TABLE purchases(
            token_digest TEXT PRIMARY KEY,
            account_id   INTEGER NOT NULL REFERENCES accounts(id),
            product_id   TEXT NOT NULL,
            reported_at  INTEGER NOT NULL) WITHOUT ROWID;
        CREATE TABLE retention(
            account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
            day_count  INTEGER NOT NULL,
            last_day   INTEGER NOT NULL);
    )sql", &error);
}

// Players' reports of a question they think wrong: one per player and question, the
// latest reason kept.
bool CreateQuestionReports(SqliteDb& db, std::string& error) {
    return db.Exec(R"sql(
        CREATE TABLE question_reports(
            account_id  INTEGER NOT NULL REFERENCES accounts(id),
            question_id INTEGER NOT NULL,
            reason      TEXT NOT NULL,
            reported_at INTEGER NOT NULL,
            PRIMARY KEY(account_id, question_id)) WITHOUT ROWID;
        CREATE INDEX question_reports_by_question ON question_reports(question_id);
    )sql", &error);
}

constexpr std::array<Migration, 4> kMigrations{{
    {1, CreateSchema},
    {2, SeedSettings},
    {3, CreatePlayerStateTables},
    {4, CreateQuestionReports},
}};

int CurrentVersion(SqliteDb& db, std::string& error) {
    if (!db.Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)", &error))
        return -1;
    Statement read(db.Handle(), "SELECT MAX(version) FROM schema_version");
    if (!read.Valid() || read.Step() != SQLITE_ROW) {
        error = db.LastError();
        return -1;
    }
    return read.IsNull(0) ? 0 : static_cast<int>(read.Int(0));
}

}  // namespace

int LatestSchemaVersion() { return kMigrations.back().version; }

bool Migrate(SqliteDb& db, std::string& error) {
    const int current = CurrentVersion(db, error);
    if (current < 0) return false;
    if (current > LatestSchemaVersion()) {
        error = "the database has schema version " + std::to_string(current) +
                ", newer than this server understands (" + std::to_string(LatestSchemaVersion()) +
                ")";
        return false;
    }
    for (const auto& m : kMigrations) {
        if (m.version <= current) continue;
        Transaction tx(db);
        if (!tx.Started()) {
            error = db.LastError();
            return false;
        }
        if (!m.apply(db, error)) {
            error = "migration " + std::to_string(m.version) + ": " + error;
            return false;
        }
        Statement record(db.Handle(), "INSERT INTO schema_version(version) VALUES(?1)");
        if (!record.Valid() || record.Bind(1, std::int64_t{m.version}).Step() != SQLITE_DONE ||
            !tx.Commit()) {
            error = db.LastError();
            return false;
        }
    }
    return true;
}

bool OpenMigrated(SqliteDb& db, const std::string& file, std::string& error) {
    const bool ok = db.Open(file, error) && db.Exec("PRAGMA journal_mode=WAL", &error) &&
                    db.Exec("PRAGMA synchronous=NORMAL", &error) && db.Exec("PRAGMA foreign_keys=ON", &error) &&
                    sqlite3_busy_timeout(db.Handle(), 5000) == SQLITE_OK && Migrate(db, error);
    if (!ok) error = file + ": " + error;
    return ok;
}

}  // namespace server
