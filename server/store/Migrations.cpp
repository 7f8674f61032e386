/*
 * Brings a SQLite database from the schema version it records up to the newest one listed here.
 * Migrate reads that version through CurrentVersion, then runs the later entries of kMigrations in
 * order, each in one transaction with the row that records it. The steps build on each other: the
 * social tables copy from accounts and player_data, and later steps rewrite or extend accounts and
 * cloud_saves. A failing step reports through the error string and stops the run, leaving the
 * earlier steps committed.
 */
#include "server/store/Migrations.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "server/Log.h"
#include "server/model/DisplayName.h"
#include "server/model/GlobalSettings.h"
#include "server/store/StoredLists.h"
#include "server/store/ServerSecret.h"

namespace server {
namespace {

// One schema step. Migrate has a transaction open around apply, so a step must not begin or commit
// one itself, and it sets error whenever it returns false.
struct Migration {
    int version;
    bool (*apply)(SqliteDb& db, std::string& error);
};

// Columns that came later, such as name_skeleton, are added by their own migration, so a new
// database and an old one pass through the same steps. SQLite counts NULLs as distinct, so many
// accounts can lack a custom_id or display_name despite UNIQUE.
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

// OR IGNORE keeps the stored value of a setting that already exists. As migration 2 this runs
// once, so a default added later does not reach databases already past it from here.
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
    // The primary keys carry the rules: one row per account and game, timer name or slot, and one
    // mark per account, kind and key. In purchases the digest alone is the key, so a second
    // account reporting the same token meets the first one's row.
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

// The search key of a display name, as SQL over `x`: without tatweel and Arabic marks,
// with one form each of alef, yaa and taa marbuta, Latin letters in lower case. The
// service normalises the search text the same way (SearchKey).
std::string NameKeySql(const std::string& x) {
    // Each pass wraps the expression so far in one more replace(), so the drops are innermost and
    // run first. If 1600 (tatweel) is the first dropped code, NEW.display_name becomes
    // replace(NEW.display_name, char(1600), ''). The finished text is stored inside the triggers,
    // so a later change to kNameKeyDropped or kNameKeyUnified needs a new migration that rebuilds
    // the triggers and search_names.
    std::string e = x;
    for (int c : kNameKeyDropped) e = "replace(" + e + ", char(" + std::to_string(c) + "), '')";
    for (const auto& u : kNameKeyUnified)
        e = "replace(" + e + ", char(" + std::to_string(u[0]) + "), char(" + std::to_string(u[1]) + "))";
    return "lower(" + e + ")";
}

// Friends, friend requests, notifications, challenges, who met whom in a room, the
// head-to-head scoreboard, the leaderboard index and the display-name search index. The
// last two follow the tables they index through triggers, whichever connection writes.
bool CreateSocialTables(SqliteDb& db, std::string& error) {
    // The index on undelivered notifications lets the same notice be stored again once the earlier
    // one has a delivered_at, but not wait twice. The leaderboard triggers skip an equal score, so
    // reached_at keeps the time the current score was reached: 50 stored at time 100 stays at 100
    // when 50 is written at 200, while 60 at 300 gives 60 and 300. The INSERT from player_data
    // covers rows that were there before the triggers.
    if (!db.Exec(R"sql(
        CREATE TABLE friendships(
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            friend_id  INTEGER NOT NULL REFERENCES accounts(id),
            since      INTEGER NOT NULL,
            PRIMARY KEY(account_id, friend_id)) WITHOUT ROWID;
        CREATE TABLE friend_requests(
            to_id        INTEGER NOT NULL REFERENCES accounts(id),
            from_id      INTEGER NOT NULL REFERENCES accounts(id),
            requested_at INTEGER NOT NULL,
            PRIMARY KEY(to_id, from_id)) WITHOUT ROWID;
        CREATE TABLE notifications(
            id           INTEGER PRIMARY KEY,
            from_id      INTEGER NOT NULL REFERENCES accounts(id),
            to_id        INTEGER NOT NULL REFERENCES accounts(id),
            kind         TEXT NOT NULL,
            created_at   INTEGER NOT NULL,
            delivered_at INTEGER);
        CREATE UNIQUE INDEX notifications_waiting ON notifications(to_id, from_id, kind)
            WHERE delivered_at IS NULL;
        CREATE TABLE challenges(
            id           INTEGER PRIMARY KEY,
            from_base    INTEGER NOT NULL,
            to_base      INTEGER NOT NULL,
            from_account INTEGER NOT NULL REFERENCES accounts(id),
            is_double    INTEGER NOT NULL,
            status       TEXT NOT NULL,
            created_at   INTEGER NOT NULL,
            expires_at   INTEGER NOT NULL,
            answered_at  INTEGER);
        CREATE INDEX challenges_by_pair ON challenges(from_base, to_base, id);
        CREATE INDEX challenges_waiting ON challenges(to_base, id) WHERE status = 'pending';
        CREATE TABLE room_meetings(
            a      INTEGER NOT NULL,
            b      INTEGER NOT NULL,
            met_at INTEGER NOT NULL,
            PRIMARY KEY(a, b)) WITHOUT ROWID;
        CREATE TABLE scoreboard(
            winner INTEGER NOT NULL,
            loser  INTEGER NOT NULL,
            wins   INTEGER NOT NULL,
            PRIMARY KEY(winner, loser)) WITHOUT ROWID;
        CREATE TABLE leaderboard(
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            game       TEXT NOT NULL,
            score      REAL NOT NULL,
            reached_at INTEGER NOT NULL,
            PRIMARY KEY(account_id, game)) WITHOUT ROWID;
        CREATE INDEX leaderboard_ranks ON leaderboard(game, score DESC, reached_at, account_id);
        CREATE TRIGGER leaderboard_on_new_data AFTER INSERT ON player_data BEGIN
            INSERT INTO leaderboard(account_id, game, score, reached_at)
                VALUES(NEW.account_id, NEW.game, NEW.persoal_score, NEW.updated_at)
                ON CONFLICT(account_id, game) DO UPDATE SET score = excluded.score,
                    reached_at = excluded.reached_at WHERE score <> excluded.score;
        END;
        CREATE TRIGGER leaderboard_on_data AFTER UPDATE OF persoal_score ON player_data BEGIN
            INSERT INTO leaderboard(account_id, game, score, reached_at)
                VALUES(NEW.account_id, NEW.game, NEW.persoal_score, NEW.updated_at)
                ON CONFLICT(account_id, game) DO UPDATE SET score = excluded.score,
                    reached_at = excluded.reached_at WHERE score <> excluded.score;
        END;
        INSERT INTO leaderboard(account_id, game, score, reached_at)
            SELECT account_id, game, persoal_score, updated_at FROM player_data;
        CREATE TABLE search_names(
            account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
            name_key   TEXT NOT NULL);
    )sql", &error))
        return false;
    const std::string key = NameKeySql("NEW.display_name");
    // A rename deletes the old key first, and the insert selects nothing when the name is NULL, so
    // an account whose name was cleared drops out of the search. The last statement indexes
    // existing names, since the triggers see only later writes.
    const std::string names =
        "CREATE TRIGGER search_names_on_new AFTER INSERT ON accounts WHEN NEW.display_name IS NOT NULL BEGIN "
        "INSERT OR REPLACE INTO search_names(account_id, name_key) VALUES(NEW.id, " + key + "); END; "
        "CREATE TRIGGER search_names_on_name AFTER UPDATE OF display_name ON accounts BEGIN "
        "DELETE FROM search_names WHERE account_id = NEW.id; "
        "INSERT INTO search_names(account_id, name_key) SELECT NEW.id, " + key +
        " WHERE NEW.display_name IS NOT NULL; END; "
        "INSERT INTO search_names(account_id, name_key) SELECT id, " + NameKeySql("display_name") +
        " FROM accounts WHERE display_name IS NOT NULL;";
    return db.Exec(names.c_str(), &error);
}

// Device ids were kept as sent; from here on only their keyed digests are.
bool HashCustomIds(SqliteDb& db, std::string& error) {
    // The rows are gathered first so that the updates do not change accounts under an open scan of
    // it. Hashing must happen only once, as a second run would digest the digests; the version row
    // committed in the same transaction ensures that.
    std::vector<std::pair<std::int64_t, std::string>> rows;
    {
        Statement read(db.Handle(), "SELECT id, custom_id FROM accounts WHERE custom_id IS NOT NULL");
        if (!read.Valid()) return error = db.LastError(), false;
        for (int rc = read.Step(); rc != SQLITE_DONE; rc = read.Step()) {
            if (rc != SQLITE_ROW) return error = db.LastError(), false;
            rows.emplace_back(read.Int(0), read.Text(1));
        }
    }
    // A new database has no accounts yet and stops here, so one in memory migrates without needing
    // a folder for the secret.
    if (rows.empty()) return true;
    const char* file = sqlite3_db_filename(db.Handle(), "main");
    // SQLite gives an empty or null name for a database in memory or a temporary one. The secret
    // is looked for in the file's folder, so such a database with ids to hash is refused.
    if (file == nullptr || *file == '\0') return error = "device ids to hash in a database without a folder", false;
    auto secret = ServerSecret::LoadOrCreate(std::filesystem::path(file).parent_path());
    if (!secret) return error = secret.Error(), false;
    Statement write(db.Handle(), "UPDATE accounts SET custom_id = ?2 WHERE id = ?1");
    if (!write.Valid()) return error = db.LastError(), false;
    for (const auto& [id, customId] : rows) {
        // The digest is a temporary that lives to the end of this full expression, so Bind and
        // Step stay in one chain; split apart, the view could point at freed text.
        const int rc = write.Bind(1, id).Bind(2, std::string_view(secret->CustomIdDigest(customId))).Step();
        write.Reset();
        if (rc != SQLITE_DONE) return error = db.LastError(), false;
    }
    return true;
}

// Names are unique by what they look like (DisplayNameKey), not only by their letters.
// (The search index's name_key of migration 4 is another thing: a looser search form.)
// Existing names that already look alike all stay; only the first keeps the key.
bool AddNameSkeletons(SqliteDb& db, std::string& error) {
    if (!db.Exec("ALTER TABLE accounts ADD COLUMN name_skeleton TEXT", &error)) return false;
    std::vector<std::pair<std::int64_t, std::string>> rows;
    {
        Statement read(db.Handle(), "SELECT id, display_name FROM accounts WHERE display_name IS NOT NULL ORDER BY id");
        if (!read.Valid()) return error = db.LastError(), false;
        for (int rc = read.Step(); rc != SQLITE_DONE; rc = read.Step()) {
            if (rc != SQLITE_ROW) return error = db.LastError(), false;
            rows.emplace_back(read.Int(0), read.Text(1));
        }
    }
    // The update goes through only while nobody holds the key. If accounts 3 and 7 have the same
    // key, 3 comes first by id and stores it; 7 then finds it taken, changes no row and keeps a
    // NULL name_skeleton.
    Statement write(db.Handle(),
                    "UPDATE accounts SET name_skeleton = ?2 WHERE id = ?1 "
                    "AND NOT EXISTS (SELECT 1 FROM accounts WHERE name_skeleton = ?2)");
    if (!write.Valid()) return error = db.LastError(), false;
    for (const auto& [id, name] : rows) {
        const std::string key = DisplayNameKey(name);
        // A name without a key stays NULL; storing the empty text would let just one such account
        // have it.
        if (key.empty()) continue;
        const int rc = write.Bind(1, id).Bind(2, std::string_view(key)).Step();
        write.Reset();
        if (rc != SQLITE_DONE) return error = db.LastError(), false;
        // This counts the rows of the update just run, so it has to be read before another write
        // on this connection.
        if (sqlite3_changes(db.Handle()) == 0)
            Log::Warning("storage: the name of account " + std::to_string(id) + " looks like an earlier one; kept");
    }
    // Built after the loop has settled who holds each key. NULLs do not collide in a SQLite unique
    // index, so accounts left without a key do not stop it.
    return db.Exec("CREATE UNIQUE INDEX accounts_by_name_skeleton ON accounts(name_skeleton)", &error);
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

// The key of the save that made the stored version: a save sent again after its reply
// was lost is answered as the first time instead of being refused for its version.
bool AddCloudSaveKey(SqliteDb& db, std::string& error) {
    // Existing saves get NULL, so no key is on record for them; SQLite would refuse to add a NOT
    // NULL column without a default.
    return db.Exec("ALTER TABLE cloud_saves ADD COLUMN save_key TEXT", &error);
}

// Versions must rise from entry to entry, since Migrate walks the array in order and
// LatestSchemaVersion takes the last one. A schema change goes in as a new entry, because
// databases past a version do not run it again. The array size has to match the list: one too
// large leaves a zeroed last entry, and LatestSchemaVersion would return 0.
constexpr std::array<Migration, 8> kMigrations{{
    {1, CreateSchema},
    {2, SeedSettings},
    {3, CreatePlayerStateTables},
    {4, CreateSocialTables},
    {5, HashCustomIds},
    {6, AddNameSkeletons},
    {7, CreateQuestionReports},
    {8, AddCloudSaveKey},
}};

int CurrentVersion(SqliteDb& db, std::string& error) {
    if (!db.Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)", &error))
        return -1;
    // Each applied migration adds its own row, so the highest is the current version. MAX over an
    // empty table still returns one row, holding NULL, which becomes version 0.
    Statement read(db.Handle(), "SELECT MAX(version) FROM schema_version");
    if (!read.Valid() || read.Step() != SQLITE_ROW) {
        error = db.LastError();
        return -1;
    }
    return read.IsNull(0) ? 0 : static_cast<int>(read.Int(0));
}

}  // namespace

int LatestSchemaVersion() { return kMigrations.back().version; }

// A database at version 4 runs 5 to 8 here. If 7 fails, 5 and 6 stay committed and the next call
// resumes at 7.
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
        // The version row commits together with the migration's changes; recorded separately, a
        // crash between the two could leave a change applied but unrecorded, and the next start
        // would run it twice.
        Statement record(db.Handle(), "INSERT INTO schema_version(version) VALUES(?1)");
        if (!record.Valid() || record.Bind(1, std::int64_t{m.version}).Step() != SQLITE_DONE ||
            !tx.Commit()) {
            error = db.LastError();
            return false;
        }
    }
    return true;
}

}  // namespace server
