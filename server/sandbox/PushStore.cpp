/*
 * Keeps devices and messages in one SQLite connection, with the mutex held by each public query
 * for its whole run. Writers step a statement once and expect SQLITE_DONE; the yes-or-no look-ups
 * take a row as yes, and the two listings share Read. Messages name a token digest, not a device,
 * so rows sent to a replaced token stay in the table but do not pass to the new one.
 */
#include "server/sandbox/PushStore.h"

namespace server::sandbox {
namespace {

// device_hash as the primary key allows one token per device, and UNIQUE on token_hash allows one
// device per token while giving the look-up by token alone an index. The messages index matches
// the fetch: filter by token, then walk the ids in order.
constexpr const char* kSchema = R"sql(
    CREATE TABLE IF NOT EXISTS devices(
        device_hash TEXT PRIMARY KEY,
        token_hash  TEXT NOT NULL UNIQUE,
        created_at  INTEGER NOT NULL) WITHOUT ROWID;
    CREATE TABLE IF NOT EXISTS messages(
        id         INTEGER PRIMARY KEY,
        token_hash TEXT NOT NULL,
        sender     TEXT NOT NULL,
        type       TEXT NOT NULL,
        data       TEXT NOT NULL,
        title      TEXT NOT NULL,
        body       TEXT NOT NULL,
        sent_at    INTEGER NOT NULL);
    CREATE INDEX IF NOT EXISTS messages_by_token ON messages(token_hash, id);
)sql";

// Read picks columns by position, so this order, Read's indexes and PushRecord's member order have
// to change together.
constexpr const char* kColumns = "SELECT id, token_hash, sender, type, data, title, body, sent_at FROM messages ";

}  // namespace

Expected<std::unique_ptr<PushStore>> PushStore::Open(const std::filesystem::path& file) {
    std::unique_ptr<PushStore> s(new PushStore());
    std::string error;
    if (!s->db_.Open(file.string(), error)) return StoreError{file.string() + ": " + error};
    // The chain stops at the first failure, so `error` still holds that statement's message when
    // it is reported below.
    const bool ok = s->db_.Exec("PRAGMA journal_mode=WAL", &error) &&
                    s->db_.Exec("PRAGMA synchronous=NORMAL", &error) && s->db_.Exec(kSchema, &error);
    sqlite3_busy_timeout(s->db_.Handle(), 5000);
    if (!ok) return StoreError{file.string() + ": " + error};
    return s;
}

// Reads the connection's last error, so it has to be called with mutex_ still held and before
// another statement runs; otherwise it could describe someone else's failure.
StoreError PushStore::Fail(std::string_view what) {
    return StoreError{"push sandbox: " + std::string(what) + ": " + db_.LastError()};
}

Expected<Done> PushStore::Register(std::string_view deviceHash, std::string_view tokenHash, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // The upsert covers a conflict on device_hash only. A token digest already held by another
    // device breaks the UNIQUE rule and comes back as an error, leaving that device's row alone.
    Statement put(db_.Handle(),
                  "INSERT INTO devices(device_hash, token_hash, created_at) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(device_hash) DO UPDATE SET token_hash = excluded.token_hash, "
                  "created_at = excluded.created_at");
    put.Bind(1, deviceHash).Bind(2, tokenHash).Bind(3, now);
    if (put.Step() != SQLITE_DONE) return Fail("register a device");
    return Done{};
}

Expected<bool> PushStore::IsCurrent(std::string_view deviceHash, std::string_view tokenHash) {
    std::lock_guard lock(mutex_);
    Statement read(db_.Handle(), "SELECT 1 FROM devices WHERE device_hash = ?1 AND token_hash = ?2");
    read.Bind(1, deviceHash).Bind(2, tokenHash);
    const int rc = read.Step();
    // A finished statement without a row is the answer "no"; any other code is a failure and must
    // not be taken for it.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail("read a device");
    return rc == SQLITE_ROW;
}

Expected<bool> PushStore::IsRegistered(std::string_view tokenHash) {
    std::lock_guard lock(mutex_);
    Statement read(db_.Handle(), "SELECT 1 FROM devices WHERE token_hash = ?1");
    read.Bind(1, tokenHash);
    const int rc = read.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail("read a token");
    return rc == SQLITE_ROW;
}

Expected<std::int64_t> PushStore::AddMessage(const PushRecord& m) {
    std::lock_guard lock(mutex_);
    Statement put(db_.Handle(),
                  "INSERT INTO messages(token_hash, sender, type, data, title, body, sent_at) "
                  "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    using V = std::string_view;
    put.Bind(1, V(m.tokenHash)).Bind(2, V(m.from)).Bind(3, V(m.type)).Bind(4, V(m.dataJson)).Bind(5, V(m.title));
    put.Bind(6, V(m.body)).Bind(7, m.sentAt);
    if (put.Step() != SQLITE_DONE) return Fail("record a message");
    // The last row id belongs to the connection, not the statement, so it is read under the same
    // lock as the insert.
    return static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_.Handle()));
}

// The caller holds mutex_ and has bound the query. A failure midway discards the rows read so far,
// so a partial list is not returned as a complete one.
Expected<std::vector<PushRecord>> PushStore::Read(Statement& query) {
    std::vector<PushRecord> out;
    for (;;) {
        const int rc = query.Step();
        if (rc == SQLITE_DONE) return out;
        if (rc != SQLITE_ROW) return Fail("read messages");
        out.push_back({query.Int(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4), query.Text(5),
                       query.Text(6), query.Int(7)});
    }
}

Expected<std::vector<PushRecord>> PushStore::MessagesFor(std::string_view tokenHash, std::int64_t afterId,
                                                         std::size_t limit) {
    std::lock_guard lock(mutex_);
    Statement read(db_.Handle(), std::string(kColumns) + "WHERE token_hash = ?1 AND id > ?2 ORDER BY id LIMIT ?3");
    read.Bind(1, tokenHash).Bind(2, afterId).Bind(3, static_cast<std::int64_t>(limit));
    return Read(read);
}

Expected<std::vector<PushRecord>> PushStore::AllMessages(std::size_t limit) {
    std::lock_guard lock(mutex_);
    // The inner query picks the newest rows and the outer one turns them round: with ids 1 to 5
    // and a limit of 3 it takes 5, 4, 3 and returns 3, 4, 5.
    Statement read(db_.Handle(), "SELECT * FROM (" + std::string(kColumns) + "ORDER BY id DESC LIMIT ?1) ORDER BY id");
    read.Bind(1, static_cast<std::int64_t>(limit));
    return Read(read);
}

}  // namespace server::sandbox
