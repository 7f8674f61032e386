/*
 * Stores accounts, login sessions, settings and recently served question ids in SQLite, keeping
 * copies in memory for the frequent reads. Changes go through Write or WriteAsync of the shared
 * SqliteDatabase, and a session enters the cache only after the write that made it has committed.
 * Recent questions work the other way round: they change in memory first, and a background thread
 * writes them out about twice a second. Settings are read on a separate connection, which reloads
 * them when SQLite reports that the file has changed. The session and recent-question caches are
 * split into stripes, each with its own mutex, so that callers seldom wait for one another.
 */
#include "server/store/SqliteStorage.h"

#include <charconv>

#include "server/Log.h"
#include "server/model/DisplayName.h"
#include "server/store/StoredLists.h"
#include "server/store/Migrations.h"

namespace server {
namespace {

// AccountFromRow reads these columns by position, so a change of order here has to be made there
// too. The trailing space separates the table name from the WHERE that is appended.
constexpr const char* kAccountColumns =
    "SELECT id, base_id, display_name, avatar, rank, last_login_at FROM accounts ";
const std::string kAccountById = std::string(kAccountColumns) + "WHERE id = ?1";
const std::string kAccountByCustomId = std::string(kAccountColumns) + "WHERE custom_id = ?1";
const std::string kAccountByProfileId = std::string(kAccountColumns) + "WHERE profile_id = ?1";
// COALESCE keeps the stored gpgs_id when ?3 is null, so a login without one does not wipe what an
// earlier login gave.
constexpr std::string_view kTouchDevice =
    "UPDATE accounts SET last_login_at = ?2, gpgs_id = COALESCE(?3, gpgs_id), client_group = ?4, "
    "language = ?5, os = ?6 WHERE id = ?1";
constexpr std::string_view kInsertDevice =
    "INSERT INTO accounts(custom_id, gpgs_id, client_group, language, os, created_at, last_login_at) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6)";
constexpr std::string_view kTouchSocial =
    "UPDATE accounts SET last_login_at = ?2, avatar = COALESCE(?3, avatar) WHERE id = ?1";
// ?4 fills both created_at and last_login_at. base_id is the device account the social login came
// from; kTouchSocial leaves it alone, so later logins from another device do not move it.
constexpr std::string_view kInsertSocial =
    "INSERT INTO accounts(profile_id, base_id, avatar, created_at, last_login_at) VALUES(?1, ?2, ?3, ?4, ?4)";
constexpr std::string_view kSetName = "UPDATE accounts SET display_name = ?2, name_skeleton = ?3 WHERE id = ?1";
// A device account is its own base. This needs a second statement because the id is known only
// once the row has been inserted.
constexpr std::string_view kSetBase = "UPDATE accounts SET base_id = id WHERE id = ?1";
// This is the exact complement of the test in kFindSession: with expires_at 1000 and a now of 1000
// the token is purged here and would not be found there, so no token is both valid and purged.
constexpr std::string_view kPurgeTokens = "DELETE FROM tokens WHERE device_account_id = ?1 AND expires_at <= ?2";
constexpr std::string_view kInsertToken =
    "INSERT INTO tokens(hash, account_id, device_account_id, expires_at) VALUES(?1, ?2, ?3, ?4)";
constexpr std::string_view kFindSession =
    "SELECT account_id, device_account_id, expires_at FROM tokens WHERE hash = ?1 AND expires_at > ?2";
constexpr std::string_view kSessionDevice = "SELECT device_account_id FROM tokens WHERE hash = ?1";
constexpr std::string_view kRebindSession = "UPDATE tokens SET account_id = device_account_id WHERE hash = ?1";
// A null parameter leaves the stored value as it is, so either field can be set without the other.
constexpr std::string_view kSetDeepInfo =
    "UPDATE accounts SET apple_user_id = COALESCE(?2, apple_user_id), email = COALESCE(?3, email) WHERE id = ?1";
constexpr std::string_view kSetPushToken = "UPDATE accounts SET push_token = ?2 WHERE id = ?1";
// A social account's player is reached on the device its base account linked.
constexpr std::string_view kPushToken =
    "SELECT COALESCE(NULLIF(a.push_token, ''), NULLIF(b.push_token, '')) FROM accounts AS a "
    "LEFT JOIN accounts AS b ON b.id = a.base_id WHERE a.id = ?1";
constexpr std::string_view kListSettings = "SELECT name, value FROM settings ORDER BY name";
constexpr std::string_view kPutSetting =
    "INSERT INTO settings(name, value) VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET value = excluded.value";
constexpr std::string_view kRemoveSetting = "DELETE FROM settings WHERE name = ?1";
constexpr std::string_view kReadRecent = "SELECT ids FROM recent_questions WHERE account_id = ?1";
constexpr std::string_view kWriteRecent =
    "INSERT INTO recent_questions(account_id, ids) VALUES(?1, ?2) "
    "ON CONFLICT(account_id) DO UPDATE SET ids = excluded.ids";
// SQLite changes this number on a connection when another connection has committed to the file,
// but not for the connection's own commits. It therefore has to be asked on a connection that does
// not do the writing.
constexpr std::string_view kDataVersion = "PRAGMA data_version";

Account AccountFromRow(const Statement& s) {
    Account a;
    a.id = s.Int(0);
    a.baseId = s.Int(1);
    a.displayName = s.Text(2);
    a.avatar = s.Text(3);
    a.rank = static_cast<int>(s.Int(4));
    a.lastLoginAt = s.Int(5);
    return a;
}

// Turns an empty string into no value, so that the COALESCE updates keep what is stored instead of
// overwriting it with an empty string.
std::optional<std::string_view> NonEmpty(std::string_view v) {
    return v.empty() ? std::nullopt : std::optional<std::string_view>(v);
}

// Tells a missing account from a failed read: both return nothing, but `ok` is true when the query
// ran and found no row, and false when it failed.
std::optional<Account> ReadAccount(SqliteDb& db, std::int64_t id, bool& ok) {
    StatementUse q(db.Prepared(kAccountById));
    q->Bind(1, id);
    const int rc = q->Step();
    ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (rc != SQLITE_ROW) return std::nullopt;
    return AccountFromRow(*q);
}

// Stores the token for a session. `accountId` is whom the session acts as and `deviceId` the
// device account behind it; the two are equal after a device login and differ after a social one.
bool InsertToken(SqliteDb& db, const TokenRecord& token, std::int64_t accountId, std::int64_t deviceId,
                 std::int64_t now) {
    {
        // Each login is a chance to drop the device's sessions that have run out.
        StatementUse purge(db.Prepared(kPurgeTokens));
        if (purge->Bind(1, deviceId).Bind(2, now).Step() != SQLITE_DONE) return false;
    }
    StatementUse ins(db.Prepared(kInsertToken));
    return ins->Bind(1, std::string_view(token.hash))
               .Bind(2, accountId)
               .Bind(3, deviceId)
               .Bind(4, token.expiresAt)
               .Step() == SQLITE_DONE;
}

// Gives a new account the first free name among `preferred` and the defaults.
bool NameNewAccount(SqliteDb& db, std::int64_t id, const std::string* preferred) {
    // Returns the raw SQLite code so that the caller can tell a refused name from a real failure.
    // An empty key is bound as no value, because SQLite counts nulls as distinct under a unique
    // constraint while two empty strings would collide.
    auto tryName = [&](std::string_view name) {
        const std::string key = DisplayNameKey(name);
        StatementUse u(db.Prepared(kSetName));
        return u->Bind(1, id).Bind(2, name).Bind(3, NonEmpty(key)).Step();
    };
    if (preferred) {
        const int rc = tryName(*preferred);
        if (rc == SQLITE_DONE) return true;
        // The low byte is the primary result code. An extended code such as
        // SQLITE_CONSTRAINT_UNIQUE, 2067, gives 2067 & 0xFF = 19, which is SQLITE_CONSTRAINT. Only
        // that moves on to the default names; another error ends the attempt.
        if ((rc & 0xFF) != SQLITE_CONSTRAINT) return false;
    }
    // Attempts 0 to 19 each ask for a different default. If all are refused the result is false,
    // which fails the whole login job, so the account row inserted before it is not kept either.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int rc = tryName(DefaultDisplayName(id, attempt));
        if (rc == SQLITE_DONE) return true;
        if ((rc & 0xFF) != SQLITE_CONSTRAINT) return false;
    }
    return false;
}

// Finds the account a login names; `created` when there is none yet.
bool FindLoginAccount(SqliteDb& db, std::string_view query, std::string_view key, LoginOutcome& out) {
    StatementUse find(db.Prepared(query));
    const int rc = find->Bind(1, key).Step();
    if (rc == SQLITE_ROW) out.account = AccountFromRow(*find);
    // Set before any account exists: it tells the login job to insert one. For an account that was
    // found, the row was read before the job updates last_login_at, so the outcome carries the
    // time of the previous login.
    out.newlyCreated = rc == SQLITE_DONE;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Reads back an account just made; a new account has never logged in before.
bool ReadCreated(SqliteDb& db, std::int64_t id, LoginOutcome& out) {
    bool ok = false;
    auto created = ReadAccount(db, id, ok);
    // A missing row counts as a failure here as much as a read error, since the caller has just
    // inserted it.
    if (!created) return false;
    out.account = std::move(*created);
    // The insert stored the current time as last_login_at, so the value read back has to be
    // replaced.
    out.account.lastLoginAt = 0;
    return true;
}

}  // namespace

Expected<std::unique_ptr<SqliteStorage>> SqliteStorage::Open(const std::filesystem::path& file) {
    auto database = SqliteDatabase::Open(file);
    if (!database) return StoreError{database.Error()};
    return Open(std::move(*database));
}

Expected<std::unique_ptr<SqliteStorage>> SqliteStorage::Open(std::shared_ptr<SqliteDatabase> database) {
    // Device ids are kept only as digests keyed by the secret beside the database.
    auto secret = ServerSecret::LoadOrCreate(std::filesystem::path(database->File()).parent_path());
    if (!secret) return StoreError{secret.Error()};
    std::unique_ptr<SqliteStorage> s(new SqliteStorage(std::move(database), std::move(*secret)));
    std::string error;
    // watch_ is a connection of its own, used by CurrentSettings to notice commits made through
    // the shared database.
    if (!OpenDatabase(s->watch_, s->database_->File(), ConnectionRole::Reader, error)) return StoreError{error};
    // The thread starts last, when everything it uses is in place; on the earlier error returns
    // flusher_ is not joinable and the destructor skips it. The raw pointer stays good when the
    // unique_ptr is moved, because the object itself does not move.
    s->flusher_ = std::thread([raw = s.get()] { raw->FlushLoop(); });
    return s;
}

SqliteStorage::~SqliteStorage() {
    if (flusher_.joinable()) {
        {
            // Setting the flag under the mutex keeps the flusher from missing the wake-up between
            // testing stopping_ and going to sleep.
            std::lock_guard lock(flushMutex_);
            stopping_ = true;
        }
        flushWake_.notify_all();
        flusher_.join();
        // Writes what changed since the thread's last round. It comes after the join so that two
        // flushes do not overlap.
        FlushRecentQuestions();
    }
}

void SqliteStorage::FlushLoop() {
    std::unique_lock lock(flushMutex_);
    while (!stopping_) {
        flushWake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; });
        if (stopping_) break;
        // The mutex is released during the flush so that the destructor can set stopping_ without
        // waiting for a database write. The loop condition then sees the flag after the lock is
        // taken again.
        lock.unlock();
        // Serves as the clock for idle lists: one tick is 500 ms plus the time of the flush before
        // it.
        ++tick_;
        FlushRecentQuestions();
        lock.lock();
    }
}

StoreError SqliteStorage::Fail(std::string_view what, const std::string& reason) {
    std::string message = std::string(what) + ": " + reason;
    Log::Error("storage: " + message);
    return StoreError{std::move(message)};
}

StoreError SqliteStorage::Fail(std::string_view what, SqliteDb& db) { return Fail(what, db.LastError()); }

// Runs `job` as one write and returns nothing on success, or the logged error. The job may be
// passed by reference, and may capture the caller's locals by reference, because the call waits
// for the outcome.
std::optional<StoreError> SqliteStorage::Write(std::string_view what,
                                               const std::function<bool(SqliteDb&, std::string&)>& job) {
    auto run = std::make_shared<WriteRun>();
    const bool committed = database_->Write(WrapJob(std::cref(job), run));
    return WriteResult(what, *run, committed);
}

// Keeps the job's own verdict in `run`, apart from whether the commit worked, so that WriteResult
// can tell the two failures apart. The job and the run are owned by the closure, as an
// asynchronous write outlives the call that queued it.
SqliteDatabase::WriteJob SqliteStorage::WrapJob(std::function<bool(SqliteDb&, std::string&)> job,
                                                std::shared_ptr<WriteRun> run) {
    return [job = std::move(job), run = std::move(run)](SqliteDb& db) {
        run->ran = job(db, run->reason);
        // The error text is taken at once on the writer's connection, since a later statement
        // there would replace it. A reason the job gave itself takes precedence.
        if (!run->ran && run->reason.empty()) run->reason = db.LastError();
        return run->ran;
    };
}

std::optional<StoreError> SqliteStorage::WriteResult(std::string_view what, const WriteRun& run, bool committed) {
    // Tested before `committed`, because a job that failed is not committed either and its own
    // reason says more.
    if (!run.ran) return Fail(what, run.reason);
    if (!committed) return Fail(what, "the change could not be committed");
    return std::nullopt;
}

// Works in three steps: copies the changed lists and drops idle ones under the stripe locks,
// writes the copies in one transaction, and marks them changed again if that fails.
Expected<Done> SqliteStorage::FlushRecentQuestions() {
    // Lists untouched for about a minute leave memory once they are written.
    constexpr std::uint64_t kIdleTicks = 120;
    const std::uint64_t now = tick_;
    // The lists are copied under their stripe's lock and written out as text after it, so
    // that fetches wait no longer than a copy.
    std::vector<std::pair<std::int64_t, std::vector<int>>> lists;
    for (auto& stripe : recent_) {
        std::lock_guard lock(stripe.mutex);
        for (auto it = stripe.lists.begin(); it != stripe.lists.end();) {
            if (it->second.dirty) {
                lists.emplace_back(it->first, it->second.served.Ids());
                // Cleared when the copy is taken, not after the write. An update that arrives
                // during the write sets it again and is picked up by the next flush; clearing it
                // later would lose that update.
                it->second.dirty = false;
                ++it;
            } else if (now - it->second.lastUse > kIdleTicks) {
                // Only lists without unwritten changes get here. With lastUse 10 a list stays at
                // tick 130, where the difference is 120, and goes at tick 131. The next
                // UpdateRecentQuestions for that account reads it from the database again.
                it = stripe.lists.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (lists.empty()) return Done{};
    std::vector<std::pair<std::int64_t, std::string>> rows;
    rows.reserve(lists.size());
    for (const auto& [id, ids] : lists) rows.emplace_back(id, JoinIds(ids));
    const auto failed = Write("recent questions", [&](SqliteDb& db, std::string&) {
        for (const auto& [id, ids] : rows) {
            StatementUse w(db.Prepared(kWriteRecent));
            const int rc = w->Bind(1, id).Bind(2, std::string_view(ids)).Step();
            // A list whose account is gone is dropped; it must not block everyone else's.
            if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
                Log::Warning("storage: recent questions of unknown account " + std::to_string(id) + " dropped");
                // A constraint error undoes only its own statement in SQLite, so the other rows of
                // this transaction still go through.
                continue;
            }
            if (rc != SQLITE_DONE) return false;
        }
        return true;
    });
    if (!failed) return Done{};
    // Keep them for the next attempt.
    for (const auto& [id, ids] : rows) {
        auto& stripe = recent_[static_cast<std::size_t>(id) % recent_.size()];
        std::lock_guard lock(stripe.mutex);
        auto it = stripe.lists.find(id);
        // Only the flag is set, not the copied ids, because the list in memory may have changed
        // since the copy; the next flush writes its current content.
        if (it != stripe.lists.end()) it->second.dirty = true;
    }
    return *failed;
}

SqliteStorage::SessionStripe& SqliteStorage::SessionsOf(std::string_view tokenHash) {
    return sessions_[std::hash<std::string_view>{}(tokenHash) % sessions_.size()];
}

void SqliteStorage::RememberSession(std::string_view hash, Session session, std::int64_t expiresAt) {
    auto& stripe = SessionsOf(hash);
    std::lock_guard lock(stripe.mutex);
    // A bound, not a policy: misses reload.
    if (stripe.sessions.size() > 200'000 / sessions_.size()) stripe.sessions.clear();
    const CachedSession cached{session, expiresAt};
    // Looks up with the view first, so that a key string is built only for a new entry.
    if (auto it = stripe.sessions.find(hash); it != stripe.sessions.end()) it->second = cached;
    else stripe.sessions.emplace(std::string(hash), cached);
}

// Builds the job shared by the blocking and the asynchronous device login. It owns its inputs and
// reports through `out`, which the caller may read once the write has finished. Lookup and insert
// happen in the same job on the single writer, so two first logins from one device cannot both
// find no account.
std::function<bool(SqliteDb&, std::string&)> SqliteStorage::DeviceLoginJob(DeviceLoginInfo info, TokenRecord token,
                                                                           std::int64_t now,
                                                                           std::shared_ptr<LoginOutcome> out) const {
    // The digest has to be taken before `info` is moved into the closure.
    std::string customId = secret_.CustomIdDigest(info.customId);
    return [info = std::move(info), token = std::move(token), now, out = std::move(out),
            customId = std::move(customId)](SqliteDb& db, std::string&) {
        *out = LoginOutcome{};
        if (!FindLoginAccount(db, kAccountByCustomId, customId, *out)) return false;
        if (out->newlyCreated) {
            StatementUse ins(db.Prepared(kInsertDevice));
            if (ins->Bind(1, std::string_view(customId))
                    .Bind(2, NonEmpty(info.gpgsId))
                    .Bind(3, std::string_view(info.group))
                    .Bind(4, std::string_view(info.language))
                    .Bind(5, std::string_view(info.os))
                    .Bind(6, now)
                    .Step() != SQLITE_DONE)
                return false;
            // Has to be read before anything else is inserted on this connection, because SQLite
            // keeps only the latest row id. The base link and the default name both need it.
            const std::int64_t id = sqlite3_last_insert_rowid(db.Handle());
            StatementUse base(db.Prepared(kSetBase));
            if (base->Bind(1, id).Step() != SQLITE_DONE || !NameNewAccount(db, id, nullptr) ||
                !ReadCreated(db, id, *out))
                return false;
        } else {
            StatementUse touch(db.Prepared(kTouchDevice));
            if (touch->Bind(1, out->account.id)
                    .Bind(2, now)
                    .Bind(3, NonEmpty(info.gpgsId))
                    .Bind(4, std::string_view(info.group))
                    .Bind(5, std::string_view(info.language))
                    .Bind(6, std::string_view(info.os))
                    .Step() != SQLITE_DONE)
                return false;
        }
        return InsertToken(db, token, out->account.id, out->account.id, now);
    };
}

Expected<LoginOutcome> SqliteStorage::DeviceLogin(const DeviceLoginInfo& info, const TokenRecord& token,
                                                  std::int64_t now) {
    auto out = std::make_shared<LoginOutcome>();
    if (auto failed = Write("device login", DeviceLoginJob(info, token, now, out))) return *failed;
    // Done only after Write has succeeded, so the cache does not vouch for a token the database
    // did not keep.
    RememberSession(token.hash, Session{out->account.id, out->account.id}, token.expiresAt);
    return std::move(*out);
}

void SqliteStorage::DeviceLoginAsync(DeviceLoginInfo info, TokenRecord token, std::int64_t now,
                                     Completion<LoginOutcome> done) {
    auto out = std::make_shared<LoginOutcome>();
    auto run = std::make_shared<WriteRun>();
    // Hash and expiry are copied out first, because the token itself is moved into the job and the
    // completion still needs both.
    std::string hash = token.hash;
    const std::int64_t expiresAt = token.expiresAt;
    database_->WriteAsync(WrapJob(DeviceLoginJob(std::move(info), std::move(token), now, out), run),
                          [this, run, out, hash = std::move(hash), expiresAt, done = std::move(done)](bool committed) {
                              if (auto failed = WriteResult("device login", *run, committed))
                                  return done(std::move(*failed));
                              RememberSession(hash, Session{out->account.id, out->account.id}, expiresAt);
                              done(std::move(*out));
                          });
}

// Asks the cache first and the database only on a miss. An unknown or expired token gives an empty
// optional; an error means that the lookup itself failed.
Expected<std::optional<Session>> SqliteStorage::FindSession(std::string_view tokenHash,
                                                            std::int64_t now) {
    {
        auto& stripe = SessionsOf(tokenHash);
        std::lock_guard lock(stripe.mutex);
        auto it = stripe.sessions.find(tokenHash);
        if (it != stripe.sessions.end()) {
            if (it->second.expiresAt > now) return std::optional<Session>(it->second.session);
            // The expiry was cached with the session, so an expired entry is answered without
            // asking the database.
            stripe.sessions.erase(it);
            return std::optional<Session>{};
        }
    }
    Session session;
    std::int64_t expiresAt = 0;
    // Stays SQLITE_OK unless the query runs, and a step returns SQLITE_ROW or SQLITE_DONE on
    // success, so the leftover value is reported as a failure below.
    int rc = SQLITE_OK;
    std::string reason;
    database_->Read([&](SqliteDb& db) {
        StatementUse q(db.Prepared(kFindSession));
        rc = q->Bind(1, tokenHash).Bind(2, now).Step();
        if (rc == SQLITE_ROW) {
            session = Session{q->Int(0), q->Int(1)};
            expiresAt = q->Int(2);
        } else if (rc != SQLITE_DONE) {
            reason = db.LastError();
        }
    });
    if (rc == SQLITE_DONE) return std::optional<Session>{};
    if (rc != SQLITE_ROW) return Fail("session lookup", reason);
    RememberSession(tokenHash, session, expiresAt);
    return std::optional<Session>(session);
}

Expected<LoginOutcome> SqliteStorage::SocialLogin(const SocialProfile& profile,
                                                  std::int64_t deviceAccountId,
                                                  const TokenRecord& token, std::int64_t now) {
    LoginOutcome out;
    const auto failed = Write("social login", [&](SqliteDb& db, std::string&) {
        out = LoginOutcome{};
        if (!FindLoginAccount(db, kAccountByProfileId, profile.profileId, out)) return false;
        if (out.newlyCreated) {
            StatementUse ins(db.Prepared(kInsertSocial));
            if (ins->Bind(1, std::string_view(profile.profileId))
                    .Bind(2, deviceAccountId)
                    .Bind(3, std::string_view(profile.avatar))
                    .Bind(4, now)
                    .Step() != SQLITE_DONE)
                return false;
            const std::int64_t id = sqlite3_last_insert_rowid(db.Handle());
            const auto checked = CheckDisplayName(profile.fullname);
            // Null when the profile's name did not pass the check, and NameNewAccount then goes
            // straight to the defaults. It points into `checked`, which has to live until the name
            // is set.
            const std::string* preferred = std::get_if<std::string>(&checked);
            if (!NameNewAccount(db, id, preferred) || !ReadCreated(db, id, out)) return false;
        } else {
            StatementUse touch(db.Prepared(kTouchSocial));
            if (touch->Bind(1, out.account.id).Bind(2, now).Bind(3, NonEmpty(profile.avatar)).Step() !=
                SQLITE_DONE)
                return false;
            // Mirrors the COALESCE in kTouchSocial: the account was read before the update, so a
            // new avatar has to be put into the outcome by hand.
            if (!profile.avatar.empty()) out.account.avatar = profile.avatar;
        }
        return InsertToken(db, token, out.account.id, deviceAccountId, now);
    });
    if (failed) return *failed;
    RememberSession(token.hash, Session{out.account.id, deviceAccountId}, token.expiresAt);
    return out;
}

// Hands the session back to its device account instead of deleting the token, so the client goes
// on with the same token. Returns that device account, or nothing when the token is unknown.
Expected<std::optional<Account>> SqliteStorage::EndSocialSession(std::string_view tokenHash) {
    std::optional<Account> account;
    bool found = false;
    std::int64_t deviceId = 0;
    const auto failed = Write("logout", [&](SqliteDb& db, std::string&) {
        {
            StatementUse q(db.Prepared(kSessionDevice));
            const int rc = q->Bind(1, tokenHash).Step();
            // An unknown token is not an error: the job succeeds without a change and `found`
            // stays false.
            if (rc == SQLITE_DONE) return true;
            if (rc != SQLITE_ROW) return false;
            deviceId = q->Int(0);
        }
        StatementUse u(db.Prepared(kRebindSession));
        if (u->Bind(1, tokenHash).Step() != SQLITE_DONE) return false;
        bool ok = false;
        account = ReadAccount(db, deviceId, ok);
        found = true;
        return ok;
    });
    if (failed) return *failed;
    if (!found) return std::optional<Account>{};
    auto& stripe = SessionsOf(tokenHash);
    std::lock_guard cacheLock(stripe.mutex);
    // The cached copy has to follow the database, or FindSession would go on answering with the
    // social account until the token expired.
    if (auto it = stripe.sessions.find(tokenHash); it != stripe.sessions.end())
        it->second.session.accountId = deviceId;
    return account;
}

Expected<std::optional<Account>> SqliteStorage::FindAccount(std::int64_t id) {
    bool ok = false;
    std::string reason;
    auto account = database_->Read([&](SqliteDb& db) {
        auto read = ReadAccount(db, id, ok);
        // Read inside the callback, while this connection is still the one that ran the query.
        if (!ok) reason = db.LastError();
        return read;
    });
    if (!ok) return Fail("account lookup", reason);
    return account;
}

Expected<std::optional<std::string>> SqliteStorage::PushToken(std::int64_t id) {
    bool ok = false;
    std::string reason;
    auto token = database_->Read([&](SqliteDb& db) -> std::optional<std::string> {
        StatementUse u(db.Prepared(kPushToken));
        const int rc = u->Bind(1, id).Step();
        ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (!ok) reason = db.LastError();
        // No such account and an account with no usable token on itself or its base both give an
        // empty optional.
        if (rc != SQLITE_ROW || u->IsNull(0)) return std::nullopt;
        return u->Text(0);
    });
    if (!ok) return Fail("push token read", reason);
    return token;
}

Expected<bool> SqliteStorage::SetDisplayName(std::int64_t id, std::string_view name) {
    const std::string key = DisplayNameKey(name);
    bool taken = false;
    const auto failed = Write("display name update", [&](SqliteDb& db, std::string&) {
        StatementUse u(db.Prepared(kSetName));
        const int rc = u->Bind(1, id).Bind(2, name).Bind(3, NonEmpty(key)).Step();
        taken = (rc & 0xFF) == SQLITE_CONSTRAINT;
        // A taken name counts as a completed job, so it is not logged as a storage error; the
        // caller gets false instead.
        return rc == SQLITE_DONE || taken;
    });
    if (failed) return *failed;
    return !taken;
}

Expected<Done> SqliteStorage::SetDeepInfo(std::int64_t id, std::optional<std::string_view> appleUserId,
                                          std::optional<std::string_view> email) {
    const auto failed = Write("deep info update", [&](SqliteDb& db, std::string&) {
        StatementUse u(db.Prepared(kSetDeepInfo));
        return u->Bind(1, id).Bind(2, appleUserId).Bind(3, email).Step() == SQLITE_DONE;
    });
    if (failed) return *failed;
    return Done{};
}

// An empty token in effect unsets it: kPushToken skips empty strings and falls back to the base
// account's token.
Expected<Done> SqliteStorage::SetPushToken(std::int64_t id, std::string_view token) {
    const auto failed = Write("push token update", [&](SqliteDb& db, std::string&) {
        StatementUse u(db.Prepared(kSetPushToken));
        return u->Bind(1, id).Bind(2, token).Step() == SQLITE_DONE;
    });
    if (failed) return *failed;
    return Done{};
}

Expected<std::shared_ptr<const SettingList>> SqliteStorage::CurrentSettings() {
    // Looking for a change costs a statement; within a millisecond of the last look the
    // settings held are as fresh as any answer could be.
    constexpr std::int64_t kLookEveryNs = 1'000'000;
    const std::int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
    // The usual path takes no mutex. After a look at 5,000,000 ns, calls up to 5,999,999 return
    // the held list and one at 6,000,000 looks again.
    if (auto held = settings_.load(); held && nowNs - lastWatchNs_.load(std::memory_order_relaxed) < kLookEveryNs)
        return held;
    // Guards watch_ and watchedVersion_, so one caller at a time looks for a change.
    std::lock_guard lock(watchMutex_);
    std::int64_t version = -1;
    {
        StatementUse q(watch_.Prepared(kDataVersion));
        if (q->Step() != SQLITE_ROW) return Fail("settings list", watch_);
        // Read before the list on purpose: a commit that falls between the two is then noticed as
        // a new version next time, where the opposite order could miss it.
        version = q->Int(0);
    }
    // Loaded again under the mutex, as another caller may have refreshed the list during the wait.
    auto held = settings_.load();
    if (!held || version != watchedVersion_) {
        auto fresh = std::make_shared<SettingList>();
        StatementUse q(watch_.Prepared(kListSettings));
        for (;;) {
            const int rc = q->Step();
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) return Fail("settings list", watch_);
            fresh->emplace_back(q->Text(0), q->Text(1));
        }
        held = std::move(fresh);
        // Published only when complete. Callers holding the previous list keep it unchanged, and a
        // read that fails midway leaves both the old list and the old version, so the next look
        // tries again.
        settings_.store(held);
        watchedVersion_ = version;
    }
    // Records the time taken before the wait for the mutex, so the list is never held to be
    // fresher than it is.
    lastWatchNs_.store(nowNs, std::memory_order_relaxed);
    return held;
}

Expected<std::shared_ptr<const SettingList>> SqliteStorage::SettingsSnapshot() { return CurrentSettings(); }

Expected<SettingList> SqliteStorage::ListSettings() {
    auto settings = CurrentSettings();
    if (!settings) return StoreError{settings.Error()};
    // Copies the shared list, so the caller can change the result without touching the snapshot
    // others hold.
    return SettingList(**settings);
}

Expected<Done> SqliteStorage::PutSetting(std::string_view name, std::string_view value) {
    const auto failed = Write("setting update", [&](SqliteDb& db, std::string&) {
        StatementUse u(db.Prepared(kPutSetting));
        return u->Bind(1, name).Bind(2, value).Step() == SQLITE_DONE;
    });
    if (failed) return *failed;
    lastWatchNs_.store(0, std::memory_order_relaxed);  // the next answer looks again
    return Done{};
}

Expected<bool> SqliteStorage::RemoveSetting(std::string_view name) {
    bool removed = false;
    const auto failed = Write("setting removal", [&](SqliteDb& db, std::string&) {
        StatementUse u(db.Prepared(kRemoveSetting));
        if (u->Bind(1, name).Step() != SQLITE_DONE) return false;
        // Counts the rows of the statement just run, so it has to be read in the job before the
        // writer runs another. Zero means there was no such setting, and the method returns false.
        removed = sqlite3_changes(db.Handle()) > 0;
        return true;
    });
    if (failed) return *failed;
    // Without this the removed setting could still be answered for up to a millisecond.
    lastWatchNs_.store(0, std::memory_order_relaxed);
    return removed;
}

Expected<Done> SqliteStorage::UpdateRecentQuestions(std::int64_t accountId,
                                                    const RecentUpdate& update) {
    // One stripe lock per account keeps read-modify-write whole for that player while
    // other players' fetches go on in parallel.
    auto& stripe = recent_[static_cast<std::size_t>(accountId) % recent_.size()];
    std::lock_guard stripeLock(stripe.mutex);
    auto it = stripe.lists.find(accountId);
    if (it == stripe.lists.end()) {
        RecentList list;
        int rc = SQLITE_OK;
        std::string reason;
        database_->Read([&](SqliteDb& db) {
            StatementUse q(db.Prepared(kReadRecent));
            rc = q->Bind(1, accountId).Step();
            if (rc == SQLITE_ROW) list.served = ServedQuestions(ParseIds(q->Text(0)));
            else if (rc != SQLITE_DONE) reason = db.LastError();
        });
        // Returning before the emplace keeps a failed read from being cached as an empty list,
        // which a later flush would write over the stored one. An account without a row does start
        // with an empty list.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail("recent questions", reason);
        it = stripe.lists.emplace(accountId, std::move(list)).first;
    }
    // Runs under the stripe lock, so a slow callback holds up the other accounts of that stripe.
    update(it->second.served);
    // The change reaches the database with the next flush, usually within about half a second;
    // success here means that it is in memory, not yet on disk.
    it->second.dirty = true;
    it->second.lastUse = tick_;
    return Done{};
}

}  // namespace server
