/*
 * Keeps accounts, friendships, permissions, tokens, requests, shares and photos in one SQLite file
 * reached through a single connection. Open configures the connection and brings the schema up to
 * date before any caller gets the store. After that, each data method takes the mutex, binds its
 * values to a statement, steps it and turns the result code into a value or an error built by
 * Fail. Rows written together, such as a request and its recipients, go through a transaction. The
 * mutex is not recursive, so code that holds it must not call another of the locking methods.
 */
#include "server/sandbox/SandboxStore.h"

#include <array>

namespace server::sandbox {
namespace {

// One schema step: sql is a script of one or more statements that takes a database from the
// previous version to this one.
struct Migration {
    int version;
    const char* sql;
};

// Entries must stay in ascending version order, because Migrate applies them front to back and
// takes the last one as the newest. A database that has recorded a version never runs that entry
// again, so a schema change needs a new entry, not an edit to an old one. In friendships the
// primary key serves lookups by low, and the extra index serves those by high.
constexpr std::array<Migration, 1> kMigrations{{
    {1, R"sql(
        CREATE TABLE accounts(
            id         INTEGER PRIMARY KEY,
            name       TEXT NOT NULL,
            created_at INTEGER NOT NULL);
        CREATE TABLE friendships(
            low  INTEGER NOT NULL REFERENCES accounts(id),
            high INTEGER NOT NULL REFERENCES accounts(id),
            PRIMARY KEY(low, high)) WITHOUT ROWID;
        CREATE INDEX friendships_by_high ON friendships(high, low);
        CREATE TABLE permissions(
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            name       TEXT NOT NULL,
            granted    INTEGER NOT NULL,
            PRIMARY KEY(account_id, name)) WITHOUT ROWID;
        CREATE TABLE tokens(
            hash       TEXT PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            expires_at INTEGER NOT NULL) WITHOUT ROWID;
        CREATE TABLE app_requests(
            id         INTEGER PRIMARY KEY,
            sender_id  INTEGER NOT NULL REFERENCES accounts(id),
            message    TEXT NOT NULL,
            data       TEXT NOT NULL,
            title      TEXT NOT NULL,
            created_at INTEGER NOT NULL);
        CREATE TABLE app_request_recipients(
            request_id   INTEGER NOT NULL REFERENCES app_requests(id),
            recipient_id INTEGER NOT NULL REFERENCES accounts(id),
            PRIMARY KEY(recipient_id, request_id)) WITHOUT ROWID;
        CREATE TABLE shares(
            id          INTEGER PRIMARY KEY,
            account_id  INTEGER NOT NULL REFERENCES accounts(id),
            to_id       INTEGER,
            link        TEXT NOT NULL,
            name        TEXT NOT NULL,
            caption     TEXT NOT NULL,
            description TEXT NOT NULL,
            picture     TEXT NOT NULL,
            source      TEXT NOT NULL,
            created_at  INTEGER NOT NULL);
        CREATE TABLE photos(
            id         INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            file_name  TEXT NOT NULL,
            caption    TEXT NOT NULL,
            png_base64 TEXT NOT NULL,
            created_at INTEGER NOT NULL);
    )sql"},
}};

// Brings the schema from the recorded version to the newest one. With no version recorded it
// starts from 0 and runs entry 1; at version 1 the loop skips that entry and nothing changes. On
// failure it returns false with the reason in error.
bool Migrate(SqliteDb& db, std::string& error) {
    if (!db.Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)", &error)) return false;
    int current = 0;
    {
        // The block ends this statement's life before the migrations below change the schema.
        Statement read(db.Handle(), "SELECT MAX(version) FROM schema_version");
        if (!read.Valid() || read.Step() != SQLITE_ROW) {
            error = db.LastError();
            return false;
        }
        // MAX over an empty table still yields one row, holding NULL, which here means a new
        // database.
        current = read.IsNull(0) ? 0 : static_cast<int>(read.Int(0));
    }
    // A file written under a later schema is refused before anything is altered, since these
    // queries may not fit its tables.
    if (current > kMigrations.back().version) {
        error = "the sandbox database has schema version " + std::to_string(current) +
                ", newer than this server understands";
        return false;
    }
    for (const auto& m : kMigrations) {
        if (m.version <= current) continue;
        // Each step commits together with its version row. If the two could part, a step might be
        // applied but not recorded, and the next start would fail on creating tables that already
        // exist.
        Transaction tx(db);
        if (!tx.Started() || !db.Exec(m.sql, &error)) {
            // When the transaction itself did not start, Exec never ran and error is still empty,
            // so the connection's own message is used.
            if (error.empty()) error = db.LastError();
            return false;
        }
        Statement record(db.Handle(), "INSERT INTO schema_version(version) VALUES(?1)");
        record.Bind(1, static_cast<std::int64_t>(m.version));
        if (record.Step() != SQLITE_DONE || !tx.Commit()) {
            error = db.LastError();
            return false;
        }
    }
    return true;
}

// An empty view may carry no pointer, which SQLite would store as NULL; texts here are
// never NULL.
std::string_view Text(std::string_view v) { return v.data() ? v : std::string_view(""); }

// Reads columns by position, counted from 0, so each query that feeds it must select id, name and
// created_at in that order.
SandboxAccount AccountFromRow(const Statement& s) { return {s.Int(0), s.Text(1), s.Int(2)}; }

}  // namespace

int SandboxStore::LatestSchemaVersion() { return kMigrations.back().version; }

Expected<std::unique_ptr<SandboxStore>> SandboxStore::Open(const std::filesystem::path& file) {
    // The constructor is private, which std::make_unique could not reach. No lock is needed in
    // this function because nobody else has the store yet.
    std::unique_ptr<SandboxStore> s(new SandboxStore());
    std::string error;
    if (!s->db_.Open(file.string(), error)) return StoreError{file.string() + ": " + error};
    // The chain stops at the first failure, leaving its message in error. SQLite ignores a change
    // to foreign_keys inside a transaction and does not remember it in the file, so it is set on
    // each open, ahead of Migrate. With WAL, synchronous=NORMAL can lose the latest commits on a
    // power cut but does not corrupt the database.
    const bool ok = s->db_.Exec("PRAGMA journal_mode=WAL", &error) &&
                    s->db_.Exec("PRAGMA synchronous=NORMAL", &error) &&
                    s->db_.Exec("PRAGMA foreign_keys=ON", &error);
    // From here on, a lock held by another connection to the file is waited for up to 5 seconds
    // before SQLite reports busy.
    sqlite3_busy_timeout(s->db_.Handle(), 5000);
    if (!ok || !Migrate(s->db_, error)) return StoreError{file.string() + ": " + error};
    return s;
}

// Adds the connection's latest error text to what. Call it with the mutex held and before any
// other use of the connection, or the message may belong to a different call.
StoreError SandboxStore::Fail(std::string_view what) {
    return StoreError{std::string(what) + ": " + db_.LastError()};
}

Expected<SandboxAccount> SandboxStore::CreateAccount(std::string_view name, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "INSERT INTO accounts(name, created_at) VALUES(?1, ?2)");
    s.Bind(1, Text(name)).Bind(2, now);
    if (s.Step() != SQLITE_DONE) return Fail("creating a sandbox account");
    // The last row id belongs to the connection, not the statement, so it must be read while the
    // lock still keeps other inserts out.
    return SandboxAccount{sqlite3_last_insert_rowid(db_.Handle()), std::string(name), now};
}

Expected<std::optional<SandboxAccount>> SandboxStore::FindAccount(std::int64_t id) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "SELECT id, name, created_at FROM accounts WHERE id = ?1");
    s.Bind(1, id);
    const int rc = s.Step();
    // A row means found and DONE means there is no such account, which is a successful, empty
    // answer. Any other code is a failure.
    if (rc == SQLITE_ROW) return std::optional<SandboxAccount>(AccountFromRow(s));
    if (rc == SQLITE_DONE) return std::optional<SandboxAccount>();
    return Fail("reading a sandbox account");
}

Expected<std::vector<SandboxAccount>> SandboxStore::ListAccounts(std::size_t limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "SELECT id, name, created_at FROM accounts ORDER BY id DESC LIMIT ?1");
    s.Bind(1, static_cast<std::int64_t>(limit));
    std::vector<SandboxAccount> out;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) out.push_back(AccountFromRow(s));
    // The loop ends on DONE or on an error; after an error the rows gathered so far are dropped,
    // so a short list is not mistaken for a full one.
    if (rc != SQLITE_DONE) return Fail("listing sandbox accounts");
    return out;
}

// Returns true only when a new row was written. OR IGNORE covers the duplicate pair but not
// foreign keys, so an id without an account comes back as an error.
Expected<bool> SandboxStore::AddFriendship(std::int64_t a, std::int64_t b) {
    if (a == b) return false;
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "INSERT OR IGNORE INTO friendships(low, high) VALUES(?1, ?2)");
    // A pair is stored once, smaller id first: (7, 3) and (3, 7) both become low 3, high 7. The
    // other friendship queries rely on this order.
    s.Bind(1, std::min(a, b)).Bind(2, std::max(a, b));
    if (s.Step() != SQLITE_DONE) return Fail("adding a friendship");
    return sqlite3_changes(db_.Handle()) > 0;
}

// False means there was no such friendship, which is also the answer for a == b, since
// AddFriendship never stores such a pair.
Expected<bool> SandboxStore::RemoveFriendship(std::int64_t a, std::int64_t b) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "DELETE FROM friendships WHERE low = ?1 AND high = ?2");
    s.Bind(1, std::min(a, b)).Bind(2, std::max(a, b));
    if (s.Step() != SQLITE_DONE) return Fail("removing a friendship");
    return sqlite3_changes(db_.Handle()) > 0;
}

Expected<bool> SandboxStore::AreFriends(std::int64_t a, std::int64_t b) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "SELECT 1 FROM friendships WHERE low = ?1 AND high = ?2");
    s.Bind(1, std::min(a, b)).Bind(2, std::max(a, b));
    const int rc = s.Step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return Fail("reading a friendship");
}

// The account may sit on either side of a pair, so the query joins both halves. With pairs (3, 7)
// and (7, 9), account 7 gets 9 from the first half and 3 from the second. UNION ALL yields no
// duplicates because low and high always differ. Passing the last id of one page as afterId
// fetches the next: after 3 comes 9.
Expected<std::vector<SandboxAccount>> SandboxStore::Friends(std::int64_t account, std::int64_t afterId,
                                                            std::size_t limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), R"sql(
        SELECT a.id, a.name, a.created_at FROM accounts a
        JOIN (SELECT high AS friend FROM friendships WHERE low = ?1
              UNION ALL SELECT low FROM friendships WHERE high = ?1) f ON a.id = f.friend
        WHERE a.id > ?2 ORDER BY a.id LIMIT ?3)sql");
    s.Bind(1, account).Bind(2, afterId).Bind(3, static_cast<std::int64_t>(limit));
    std::vector<SandboxAccount> out;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) out.push_back(AccountFromRow(s));
    if (rc != SQLITE_DONE) return Fail("listing friends");
    return out;
}

// Adds the pairs where the account is low to those where it is high; no pair is counted twice.
Expected<std::int64_t> SandboxStore::FriendCount(std::int64_t account) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(),
                "SELECT (SELECT COUNT(*) FROM friendships WHERE low = ?1) + "
                "(SELECT COUNT(*) FROM friendships WHERE high = ?1)");
    s.Bind(1, account);
    if (s.Step() != SQLITE_ROW) return Fail("counting friends");
    return s.Int(0);
}

// The answers are committed as one set. If a name occurs twice in the list, the later entry
// replaces the earlier; permissions not in the list keep their stored state.
Expected<Done> SandboxStore::SetPermissions(std::int64_t account, const std::vector<PermissionState>& answers) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    if (!tx.Started()) return Fail("recording permissions");
    Statement s(db_.Handle(), "INSERT OR REPLACE INTO permissions(account_id, name, granted) VALUES(?1, ?2, ?3)");
    for (const auto& p : answers) {
        s.Bind(1, account).Bind(2, Text(p.name)).Bind(3, std::int64_t{p.granted ? 1 : 0});
        if (s.Step() != SQLITE_DONE) return Fail("recording permissions");
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        s.Reset();
    }
    if (!tx.Commit()) return Fail("recording permissions");
    return Done{};
}

Expected<std::vector<PermissionState>> SandboxStore::Permissions(std::int64_t account) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "SELECT name, granted FROM permissions WHERE account_id = ?1 ORDER BY name");
    s.Bind(1, account);
    std::vector<PermissionState> out;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) out.push_back({s.Text(0), s.Int(1) != 0});
    if (rc != SQLITE_DONE) return Fail("reading permissions");
    return out;
}

// A declined permission and one never answered both give false; Permissions tells them apart,
// since only answered ones have a row.
Expected<bool> SandboxStore::HasPermission(std::int64_t account, std::string_view name) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "SELECT granted FROM permissions WHERE account_id = ?1 AND name = ?2");
    s.Bind(1, account).Bind(2, name);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) return s.Int(0) != 0;
    if (rc == SQLITE_DONE) return false;
    return Fail("reading a permission");
}

// A plain INSERT: storing a hash that is already present fails on the primary key and leaves the
// existing token's owner and expiry as they were.
Expected<Done> SandboxStore::StoreToken(std::string_view hash, std::int64_t account, std::int64_t expiresAt) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "INSERT INTO tokens(hash, account_id, expires_at) VALUES(?1, ?2, ?3)");
    s.Bind(1, hash).Bind(2, account).Bind(3, expiresAt);
    if (s.Step() != SQLITE_DONE) return Fail("storing an access token");
    return Done{};
}

Expected<std::optional<std::int64_t>> SandboxStore::TokenAccount(std::string_view hash, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // The expiry second itself is already too late: a token with expires_at 1000 is found at 999
    // but not at 1000.
    Statement s(db_.Handle(), "SELECT account_id FROM tokens WHERE hash = ?1 AND expires_at > ?2");
    s.Bind(1, hash).Bind(2, now);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) return std::optional<std::int64_t>(s.Int(0));
    // Unknown and expired tokens look alike here. SandboxTokenVerifier depends on this being
    // separate from an error: it maps empty to Refused and an error to Unavailable.
    if (rc == SQLITE_DONE) return std::optional<std::int64_t>();
    return Fail("reading an access token");
}

// Revoking a hash that is not stored also succeeds, so the call can be repeated.
Expected<Done> SandboxStore::RevokeToken(std::string_view hash) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "DELETE FROM tokens WHERE hash = ?1");
    s.Bind(1, hash);
    if (s.Step() != SQLITE_DONE) return Fail("revoking an access token");
    return Done{};
}

// Writes the request and its recipients in one transaction and returns the new id. The record's
// own id and senderName are not used: SQLite assigns the first, and the name is joined from
// accounts on reading.
Expected<std::int64_t> SandboxStore::AddAppRequest(const AppRequestRecord& request) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    if (!tx.Started()) return Fail("recording an app request");
    Statement s(db_.Handle(),
                "INSERT INTO app_requests(sender_id, message, data, title, created_at) VALUES(?1, ?2, ?3, ?4, ?5)");
    s.Bind(1, request.senderId).Bind(2, Text(request.message)).Bind(3, Text(request.data)).Bind(4, Text(request.title));
    s.Bind(5, request.createdAt);
    if (s.Step() != SQLITE_DONE) return Fail("recording an app request");
    const std::int64_t id = sqlite3_last_insert_rowid(db_.Handle());
    Statement to(db_.Handle(),
                 "INSERT OR IGNORE INTO app_request_recipients(request_id, recipient_id) VALUES(?1, ?2)");
    // A recipient listed twice gets one row. An id that matches no account breaks the foreign key
    // and ends the call before the commit.
    for (auto r : request.recipients) {
        to.Bind(1, id).Bind(2, r);
        if (to.Step() != SQLITE_DONE) return Fail("recording an app request");
        to.Reset();
    }
    if (!tx.Commit()) return Fail("recording an app request");
    return id;
}

Expected<std::vector<AppRequestRecord>> SandboxStore::ReceivedAppRequests(std::int64_t account, std::size_t limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), R"sql(
        SELECT r.id, r.sender_id, a.name, r.message, r.data, r.title, r.created_at
        FROM app_request_recipients t JOIN app_requests r ON r.id = t.request_id
        JOIN accounts a ON a.id = r.sender_id
        WHERE t.recipient_id = ?1 ORDER BY r.id DESC LIMIT ?2)sql");
    s.Bind(1, account).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<AppRequestRecord> out;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        AppRequestRecord r;
        r.id = s.Int(0);
        r.senderId = s.Int(1);
        r.senderName = s.Text(2);
        r.message = s.Text(3);
        r.data = s.Text(4);
        r.title = s.Text(5);
        r.createdAt = s.Int(6);
        // Holds just the account asked about, not the request's full recipient list.
        r.recipients.push_back(account);
        out.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) return Fail("reading app requests");
    return out;
}

// The to_id column has no foreign key, unlike account_id, so a target that is not a sandbox
// account is accepted.
Expected<std::int64_t> SandboxStore::AddShare(std::int64_t account, const FeedShare& share, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), R"sql(
        INSERT INTO shares(account_id, to_id, link, name, caption, description, picture, source, created_at)
        VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))sql");
    s.Bind(1, account);
    if (share.to) s.Bind(2, *share.to);
    else s.BindNull(2);
    s.Bind(3, Text(share.link)).Bind(4, Text(share.name)).Bind(5, Text(share.caption)).Bind(6, Text(share.description));
    s.Bind(7, Text(share.picture)).Bind(8, Text(share.source)).Bind(9, now);
    if (s.Step() != SQLITE_DONE) return Fail("recording a share");
    return sqlite3_last_insert_rowid(db_.Handle());
}

// Stores the text as given without decoding it, so the check that it is a PNG has to come before
// this call.
Expected<std::int64_t> SandboxStore::AddPhoto(std::int64_t account, std::string_view fileName,
                                              std::string_view caption, std::string_view pngBase64, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(),
                "INSERT INTO photos(account_id, file_name, caption, png_base64, created_at) VALUES(?1, ?2, ?3, ?4, ?5)");
    s.Bind(1, account).Bind(2, Text(fileName)).Bind(3, Text(caption)).Bind(4, Text(pngBase64)).Bind(5, now);
    if (s.Step() != SQLITE_DONE) return Fail("storing a photo");
    return sqlite3_last_insert_rowid(db_.Handle());
}

Expected<std::int64_t> SandboxStore::CountShares(std::int64_t account) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "SELECT COUNT(*) FROM shares WHERE account_id = ?1");
    s.Bind(1, account);
    // COUNT(*) yields a row even when nothing matches, so an unknown account counts 0 and any code
    // but ROW is an error.
    if (s.Step() != SQLITE_ROW) return Fail("counting shares");
    return s.Int(0);
}

Expected<std::int64_t> SandboxStore::CountPhotos(std::int64_t account) {
    std::lock_guard lock(mutex_);
    Statement s(db_.Handle(), "SELECT COUNT(*) FROM photos WHERE account_id = ?1");
    s.Bind(1, account);
    if (s.Step() != SQLITE_ROW) return Fail("counting photos");
    return s.Int(0);
}

}  // namespace server::sandbox
