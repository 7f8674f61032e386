/*
 * Keeps accounts, login tokens, settings and recently served questions in PostgreSQL. Work made of
 * one statement mostly goes through One, while logins, logout and the question list run as a job
 * inside Transaction, where returning false with `error` set makes the whole step fail. The logins
 * insert first and let a conflict tell them that the account already exists, then write the token
 * in the same transaction. Device sessions also go into sessions_, which DeviceLogin fills once
 * its transaction has succeeded and FindSession consults before the database.
 */
#include "server/store/PostgresStorage.h"

#include <charconv>

#include "server/Log.h"
#include "server/model/DisplayName.h"
#include "server/store/StoredLists.h"

namespace server {
namespace {

// The three account lookups select the same columns in the same order because AccountFromRow reads
// them by position; a column added or moved in one must change in the others and there. COALESCE
// turns a missing name into an empty string.
constexpr std::string_view kAccountById =
    "SELECT id, base_id, COALESCE(display_name, ''), avatar, rank, last_login_at FROM accounts WHERE id = $1";
constexpr std::string_view kAccountByCustomId =
    "SELECT id, base_id, COALESCE(display_name, ''), avatar, rank, last_login_at FROM accounts WHERE custom_id = $1";
constexpr std::string_view kAccountByProfileId =
    "SELECT id, base_id, COALESCE(display_name, ''), avatar, rank, last_login_at FROM accounts WHERE profile_id = $1";
// COALESCE keeps the stored gpgs_id when the login brings none, since NonEmpty sends an empty one
// as NULL; group, language and os are overwritten even by empty values.
constexpr std::string_view kTouchDevice =
    "UPDATE accounts SET last_login_at = $2, gpgs_id = COALESCE($3, gpgs_id), client_group = $4, "
    "language = $5, os = $6 WHERE id = $1";
// Two processes logging one new device in at once make one account: the second finds it.
constexpr std::string_view kInsertDevice =
    "INSERT INTO accounts(custom_id, gpgs_id, client_group, language, os, created_at, last_login_at) "
    "VALUES($1, $2, $3, $4, $5, $6, $6) ON CONFLICT (custom_id) DO NOTHING RETURNING id";
constexpr std::string_view kTouchSocial =
    "UPDATE accounts SET last_login_at = $2, avatar = COALESCE($3, avatar) WHERE id = $1";
// For a known profile_id the conflict clause makes RETURNING yield no row, which is how
// SocialLogin tells an existing account from a new one.
constexpr std::string_view kInsertSocial =
    "INSERT INTO accounts(profile_id, base_id, avatar, created_at, last_login_at) VALUES($1, $2, $3, $4, $4) "
    "ON CONFLICT (profile_id) DO NOTHING RETURNING id";
constexpr std::string_view kSetName = "UPDATE accounts SET display_name = $2, name_skeleton = $3 WHERE id = $1";
constexpr std::string_view kSetBase = "UPDATE accounts SET base_id = id WHERE id = $1";
// The boundary matches kFindSession: a token with expires_at 1000 is already dead at now 1000, so
// it is purged here and not found there.
constexpr std::string_view kPurgeTokens = "DELETE FROM tokens WHERE device_account_id = $1 AND expires_at <= $2";
constexpr std::string_view kInsertToken =
    "INSERT INTO tokens(hash, account_id, device_account_id, expires_at) VALUES($1, $2, $3, $4)";
constexpr std::string_view kFindSession =
    "SELECT account_id, device_account_id, expires_at FROM tokens WHERE hash = $1 AND expires_at > $2";
// Points the token back at its device account without replacing it, so the client's token stays
// usable until its expiry; an unknown hash returns no row.
constexpr std::string_view kRebindSession =
    "UPDATE tokens SET account_id = device_account_id WHERE hash = $1 RETURNING device_account_id";
constexpr std::string_view kSetDeepInfo =
    "UPDATE accounts SET apple_user_id = COALESCE($2, apple_user_id), email = COALESCE($3, email) WHERE id = $1";
constexpr std::string_view kSetPushToken = "UPDATE accounts SET push_token = $2 WHERE id = $1";
// The account's own token comes first, then its base account's; NULLIF makes an empty token count
// as none so that the fallback still applies.
constexpr std::string_view kPushToken =
    "SELECT COALESCE(NULLIF(a.push_token, ''), NULLIF(b.push_token, '')) FROM accounts AS a "
    "LEFT JOIN accounts AS b ON b.id = a.base_id WHERE a.id = $1";
constexpr std::string_view kListSettings = "SELECT name, value FROM settings ORDER BY name";
constexpr std::string_view kPutSetting =
    "INSERT INTO settings(name, value) VALUES($1, $2) ON CONFLICT(name) DO UPDATE SET value = excluded.value";
constexpr std::string_view kRemoveSetting = "DELETE FROM settings WHERE name = $1";
// The row exists before it is locked, so that two first fetches of a player wait for
// each other like any two later ones.
constexpr std::string_view kClaimRecent =
    "INSERT INTO recent_questions(account_id, ids) VALUES($1, '') ON CONFLICT DO NOTHING";
// The row lock lasts until the transaction ends, so a second update of the same player reads the
// list only after the first one's write.
constexpr std::string_view kLockRecent = "SELECT ids FROM recent_questions WHERE account_id = $1 FOR UPDATE";
constexpr std::string_view kWriteRecent = "UPDATE recent_questions SET ids = $2 WHERE account_id = $1";

Account AccountFromRow(const PgResult& r, int row = 0) {
    Account a;
    a.id = r.Int(row, 0);
    a.baseId = r.Int(row, 1);
    a.displayName = r.Text(row, 2);
    a.avatar = r.Text(row, 3);
    a.rank = static_cast<int>(r.Int(row, 4));
    a.lastLoginAt = r.Int(row, 5);
    return a;
}

// Turns an empty string into an absent value, sent as SQL NULL, which the COALESCE updates read as
// "keep what is stored".
std::optional<std::string_view> NonEmpty(std::string_view v) {
    return v.empty() ? std::nullopt : std::optional<std::string_view>(v);
}

// The result is always false, so a job can record the reason and give up in one return statement.
bool Failed(const PgResult& r, std::string& error) {
    error = r.Describe();
    return false;
}

// Tries a statement that may break a unique constraint without losing the transaction:
// true when it ran, false with `taken` when the constraint refused it.
bool InSavepoint(PgConnection& c, std::string_view sql, std::initializer_list<PgParam> params, bool& taken,
                 std::string& error) {
    taken = false;
    // After an error PostgreSQL refuses further statements in a transaction until it is rolled
    // back; the savepoint lets the name attempt be undone while the new account's row survives.
    if (auto s = c.Run("SAVEPOINT attempt"); !s.Ok()) return Failed(s, error);
    auto r = c.Exec(sql, params);
    if (r.Ok()) {
        c.Run("RELEASE SAVEPOINT attempt");
        return true;
    }
    // Only a unique violation is worth another try; any other error ends the job with `taken`
    // still false.
    if (!r.UniqueViolation()) return Failed(r, error);
    taken = true;
    if (auto back = c.Run("ROLLBACK TO SAVEPOINT attempt"); !back.Ok()) return Failed(back, error);
    return false;
}

// Gives a new account the first free name among `preferred` and the defaults.
bool NameNewAccount(PgConnection& c, std::int64_t id, const std::string* preferred, std::string& error) {
    bool taken = false;
    auto tryName = [&](const std::string& name) {
        const std::string key = DisplayNameKey(name);
        // An empty key is stored as NULL, and NULLs do not clash under an ordinary unique
        // constraint.
        return InSavepoint(c, kSetName, {id, std::string_view(name), NonEmpty(key)}, taken, error);
    };
    if (preferred) {
        if (tryName(*preferred)) return true;
        // False without `taken` is a real database error, so trying other names would be
        // pointless.
        if (!taken) return false;
    }
    // Attempts run from 0 to 19, each giving DefaultDisplayName another number to work from; if
    // they are all taken the job fails and the new account is not kept.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (tryName(DefaultDisplayName(id, attempt))) return true;
        if (!taken) return false;
    }
    error = "no free name for account " + std::to_string(id);
    return false;
}

// Purges by device id, so expired social sessions opened on that device go along with its own;
// DeviceLogin passes the same id twice, SocialLogin the social account and the device.
bool InsertToken(PgConnection& c, const TokenRecord& token, std::int64_t accountId, std::int64_t deviceId,
                 std::int64_t now, std::string& error) {
    // Each login is a chance to drop the device's sessions that have run out.
    if (auto purge = c.Exec(kPurgeTokens, {deviceId, now}); !purge.Ok()) return Failed(purge, error);
    auto ins = c.Exec(kInsertToken, {std::string_view(token.hash), accountId, deviceId, token.expiresAt});
    return ins.Ok() || Failed(ins, error);
}

// Reads back an account just made; a new account has never logged in before.
bool ReadCreated(PgConnection& c, std::int64_t id, LoginOutcome& out, std::string& error) {
    auto r = c.Exec(kAccountById, {id});
    if (!r.Ok()) return Failed(r, error);
    if (r.Rows() == 0) return error = "account " + std::to_string(id) + " vanished", false;
    out.account = AccountFromRow(r);
    // The row already holds this login's time: created at 1000, it reads back 1000, and the caller
    // gets 0 instead.
    out.account.lastLoginAt = 0;
    out.newlyCreated = true;
    return true;
}

}  // namespace

StoreError PgFailure(std::string_view store, std::string_view what, const std::string& reason) {
    std::string message = std::string(what) + ": " + reason;
    Log::Error("{}: {}", store, message);
    return StoreError{std::move(message)};
}

std::unique_ptr<PostgresStorage> PostgresStorage::Open(std::shared_ptr<PostgresDatabase> database,
                                                       ServerSecret secret) {
    return std::unique_ptr<PostgresStorage>(new PostgresStorage(std::move(database), std::move(secret)));
}

// Callers whose own result type differs unwrap the error into a new StoreError; it is already
// logged here, so they do not log it again.
Expected<PgResult> PostgresStorage::One(std::string_view what, std::string_view sql,
                                        std::initializer_list<PgParam> params) {
    auto r = database_->With([&](PgConnection& c) { return c.Exec(sql, params); });
    if (!r.Ok()) return PgFailure("storage", what, r.Error());
    return r;
}

std::optional<StoreError> PostgresStorage::Transaction(std::string_view what, const PostgresDatabase::Job& job) {
    if (auto failed = database_->Transaction(job)) return PgFailure("storage", what, *failed);
    return std::nullopt;
}

Expected<LoginOutcome> PostgresStorage::DeviceLogin(const DeviceLoginInfo& info, const TokenRecord& token,
                                                    std::int64_t now) {
    LoginOutcome out;
    const std::string customId = secret_.CustomIdDigest(info.customId);
    const auto failed = Transaction("device login", [&](PgConnection& c, std::string& error) {
        // Clears what an earlier run of the job may have left, since `out` lives outside it.
        out = LoginOutcome{};
        auto ins = c.Exec(kInsertDevice, {std::string_view(customId), NonEmpty(info.gpgsId),
                                          std::string_view(info.group), std::string_view(info.language),
                                          std::string_view(info.os), now});
        if (!ins.Ok()) return Failed(ins, error);
        if (ins.Rows() == 1) {
            const std::int64_t id = ins.Int(0, 0);
            if (auto base = c.Exec(kSetBase, {id}); !base.Ok()) return Failed(base, error);
            if (!NameNewAccount(c, id, nullptr, error) || !ReadCreated(c, id, out, error)) return false;
        } else {
            auto found = c.Exec(kAccountByCustomId, {std::string_view(customId)});
            if (!found.Ok()) return Failed(found, error);
            if (found.Rows() == 0) return error = "the device's account vanished", false;
            // Read before the touch, so lastLoginAt is the previous login: for a device last seen
            // at 500 and logging in at 900, the caller gets 500 while the row gets 900.
            out.account = AccountFromRow(found);
            auto touch = c.Exec(kTouchDevice, {out.account.id, now, NonEmpty(info.gpgsId),
                                               std::string_view(info.group), std::string_view(info.language),
                                               std::string_view(info.os)});
            if (!touch.Ok()) return Failed(touch, error);
        }
        return InsertToken(c, token, out.account.id, out.account.id, now, error);
    });
    if (failed) return *failed;
    // Done only after the transaction has succeeded, or FindSession could honour a token whose
    // insert was rolled back.
    sessions_.Keep(token.hash, Session{out.account.id, out.account.id}, token.expiresAt, now);
    return out;
}

Expected<std::optional<Session>> PostgresStorage::FindSession(std::string_view tokenHash, std::int64_t now) {
    if (auto kept = sessions_.Find(tokenHash, now)) return kept;
    auto r = One("session lookup", kFindSession, {tokenHash, now});
    if (!r) return StoreError{r.Error()};
    // An unknown and an expired token look alike here: no row, which is an empty result and not an
    // error.
    if (r->Rows() == 0) return std::optional<Session>{};
    const Session session{r->Int(0, 0), r->Int(0, 1)};
    sessions_.Keep(tokenHash, session, r->Int(0, 2), now);
    return std::optional<Session>(session);
}

Expected<LoginOutcome> PostgresStorage::SocialLogin(const SocialProfile& profile, std::int64_t deviceAccountId,
                                                    const TokenRecord& token, std::int64_t now) {
    LoginOutcome out;
    const auto failed = Transaction("social login", [&](PgConnection& c, std::string& error) {
        out = LoginOutcome{};
        auto ins = c.Exec(kInsertSocial,
                          {std::string_view(profile.profileId), deviceAccountId, std::string_view(profile.avatar), now});
        if (!ins.Ok()) return Failed(ins, error);
        if (ins.Rows() == 1) {
            const std::int64_t id = ins.Int(0, 0);
            // A refused full name leaves the variant without a string, so `preferred` is null and
            // NameNewAccount goes straight to the defaults.
            const auto checked = CheckDisplayName(profile.fullname);
            const std::string* preferred = std::get_if<std::string>(&checked);
            if (!NameNewAccount(c, id, preferred, error) || !ReadCreated(c, id, out, error)) return false;
        } else {
            auto found = c.Exec(kAccountByProfileId, {std::string_view(profile.profileId)});
            if (!found.Ok()) return Failed(found, error);
            if (found.Rows() == 0) return error = "the profile's account vanished", false;
            out.account = AccountFromRow(found);
            auto touch = c.Exec(kTouchSocial, {out.account.id, now, NonEmpty(profile.avatar)});
            if (!touch.Ok()) return Failed(touch, error);
            // Mirrors kTouchSocial's COALESCE in the copy that was read before the update.
            if (!profile.avatar.empty()) out.account.avatar = profile.avatar;
        }
        // The token names the social account but belongs to the device, which lets
        // EndSocialSession later fall back to the device's account.
        return InsertToken(c, token, out.account.id, deviceAccountId, now, error);
    });
    if (failed) return *failed;
    return out;
}

Expected<std::optional<Account>> PostgresStorage::EndSocialSession(std::string_view tokenHash) {
    // Nothing is kept for a social session today; a kept one must never outlive a change.
    sessions_.Forget(tokenHash);
    std::optional<Account> account;
    const auto failed = Transaction("logout", [&](PgConnection& c, std::string& error) {
        account.reset();
        auto rebound = c.Exec(kRebindSession, {tokenHash});
        if (!rebound.Ok()) return Failed(rebound, error);
        // An unknown token is not a failure: the job succeeds and `account` stays empty.
        if (rebound.Rows() == 0) return true;
        auto read = c.Exec(kAccountById, {rebound.Int(0, 0)});
        if (!read.Ok()) return Failed(read, error);
        if (read.Rows() > 0) account = AccountFromRow(read);
        return true;
    });
    if (failed) return *failed;
    return account;
}

Expected<std::optional<Account>> PostgresStorage::FindAccount(std::int64_t id) {
    auto r = One("account lookup", kAccountById, {id});
    if (!r) return StoreError{r.Error()};
    if (r->Rows() == 0) return std::optional<Account>{};
    return std::optional<Account>(AccountFromRow(*r));
}

Expected<bool> PostgresStorage::SetDisplayName(std::int64_t id, std::string_view name) {
    const std::string key = DisplayNameKey(name);
    // Calls the database directly because a unique violation is an answer here, false for a name
    // in use, and One would log it as a storage failure. A single statement outside a transaction
    // needs no savepoint.
    auto r = database_->With([&](PgConnection& c) { return c.Exec(kSetName, {id, name, NonEmpty(key)}); });
    if (r.UniqueViolation()) return false;
    if (!r.Ok()) return PgFailure("storage", "display name update", r.Error());
    return true;
}

Expected<Done> PostgresStorage::SetDeepInfo(std::int64_t id, std::optional<std::string_view> appleUserId,
                                            std::optional<std::string_view> email) {
    auto r = One("deep info update", kSetDeepInfo, {id, appleUserId, email});
    if (!r) return StoreError{r.Error()};
    return Done{};
}

Expected<Done> PostgresStorage::SetPushToken(std::int64_t id, std::string_view token) {
    auto r = One("push token update", kSetPushToken, {id, token});
    if (!r) return StoreError{r.Error()};
    return Done{};
}

Expected<std::optional<std::string>> PostgresStorage::PushToken(std::int64_t id) {
    auto r = One("push token read", kPushToken, {id});
    if (!r) return StoreError{r.Error()};
    if (r->Rows() == 0 || r->IsNull(0, 0)) return std::optional<std::string>{};
    return std::optional<std::string>(r->Text(0, 0));
}

Expected<SettingList> PostgresStorage::ListSettings() {
    auto r = One("settings list", kListSettings, {});
    if (!r) return StoreError{r.Error()};
    SettingList out;
    for (int i = 0; i < r->Rows(); ++i) out.emplace_back(r->Text(i, 0), r->Text(i, 1));
    return out;
}

Expected<Done> PostgresStorage::PutSetting(std::string_view name, std::string_view value) {
    auto r = One("setting update", kPutSetting, {name, value});
    if (!r) return StoreError{r.Error()};
    return Done{};
}

Expected<bool> PostgresStorage::RemoveSetting(std::string_view name) {
    auto r = One("setting removal", kRemoveSetting, {name});
    if (!r) return StoreError{r.Error()};
    return r->Affected() > 0;
}

Expected<Done> PostgresStorage::UpdateRecentQuestions(std::int64_t accountId, const RecentUpdate& update) {
    const auto failed = Transaction("recent questions", [&](PgConnection& c, std::string& error) {
        // An existing row makes this insert do nothing. State 23503 is PostgreSQL's foreign key
        // violation, raised when no such account exists.
        auto claim = c.Exec(kClaimRecent, {accountId});
        // A list whose account is gone is dropped, as the SQLite store drops it.
        if (claim.SqlState() == "23503") return true;
        if (!claim.Ok()) return Failed(claim, error);
        auto held = c.Exec(kLockRecent, {accountId});
        if (!held.Ok()) return Failed(held, error);
        ServedQuestions served(held.Rows() > 0 ? ParseIds(held.Text(0, 0)) : std::vector<int>{});
        // The callback runs while the row lock is held, so a slow one makes other requests for the
        // same player's list wait.
        update(served);
        auto write = c.Exec(kWriteRecent, {accountId, JoinIds(served.Ids())});
        return write.Ok() || Failed(write, error);
    });
    if (failed) return *failed;
    return Done{};
}

}  // namespace server
