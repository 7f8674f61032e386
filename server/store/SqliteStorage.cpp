#include "server/store/SqliteStorage.h"

#include <charconv>

#include "server/Log.h"
#include "server/model/DisplayName.h"
#include "server/store/Migrations.h"

namespace server {
namespace {

constexpr const char* kAccountColumns =
    "SELECT id, base_id, display_name, avatar, rank, last_login_at FROM accounts ";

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

std::optional<std::string_view> NonEmpty(std::string_view v) {
    return v.empty() ? std::nullopt : std::optional<std::string_view>(v);
}

std::vector<int> ParseIds(std::string_view text) {
    std::vector<int> ids;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const auto piece = text.substr(0, comma);
        int id = 0;
        if (std::from_chars(piece.data(), piece.data() + piece.size(), id).ec == std::errc{})
            ids.push_back(id);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return ids;
}

std::string JoinIds(const std::vector<int>& ids) {
    std::string out;
    for (int id : ids) {
        if (!out.empty()) out.push_back(',');
        out += std::to_string(id);
    }
    return out;
}

}  // namespace

Expected<std::unique_ptr<SqliteStorage>> SqliteStorage::Open(const std::filesystem::path& file) {
    auto secret = ServerSecret::LoadOrCreate(file.parent_path());
    if (!secret) return StoreError{secret.Error()};
    std::unique_ptr<SqliteStorage> s(new SqliteStorage(std::move(*secret)));
    std::string error;
    if (!s->db_.Open(file.string(), error)) return StoreError{file.string() + ": " + error};
    // WAL lets the operator's settings command write while the server reads; NORMAL
    // synchronisation keeps commits durable against a crash of the process.
    const bool pragmas = s->db_.Exec("PRAGMA journal_mode=WAL", &error) &&
                         s->db_.Exec("PRAGMA synchronous=NORMAL", &error) &&
                         s->db_.Exec("PRAGMA foreign_keys=ON", &error);
    sqlite3_busy_timeout(s->db_.Handle(), 5000);
    if (!pragmas || !Migrate(s->db_, error) || !s->Prepare(error))
        return StoreError{file.string() + ": " + error};
    if (!s->db_.Exec("PRAGMA wal_autocheckpoint=0", &error) || !s->checkpointDb_.Open(file.string(), error))
        return StoreError{file.string() + ": " + error};
    sqlite3_busy_timeout(s->checkpointDb_.Handle(), 5000);
    s->flusher_ = std::thread([raw = s.get()] { raw->FlushLoop(); });
    return s;
}

SqliteStorage::~SqliteStorage() {
    if (flusher_.joinable()) {
        {
            std::lock_guard lock(flushMutex_);
            stopping_ = true;
        }
        flushWake_.notify_all();
        flusher_.join();
        FlushRecentQuestions();
    }
}

void SqliteStorage::FlushLoop() {
    std::unique_lock lock(flushMutex_);
    while (!stopping_) {
        flushWake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; });
        if (stopping_) break;
        lock.unlock();
        ++tick_;
        FlushRecentQuestions();
        sqlite3_wal_checkpoint_v2(checkpointDb_.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

Expected<Done> SqliteStorage::FlushRecentQuestions() {
    // Lists untouched for about a minute leave memory once they are written.
    constexpr std::uint64_t kIdleTicks = 120;
    const std::uint64_t now = tick_;
    std::vector<std::pair<std::int64_t, std::string>> rows;
    for (auto& stripe : recent_) {
        std::lock_guard lock(stripe.mutex);
        for (auto it = stripe.lists.begin(); it != stripe.lists.end();) {
            if (it->second.dirty) {
                rows.emplace_back(it->first, JoinIds(it->second.ids));
                it->second.dirty = false;
                ++it;
            } else if (now - it->second.lastUse > kIdleTicks) {
                it = stripe.lists.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (rows.empty()) return Done{};
    bool ok = false;
    {
        std::lock_guard lock(mutex_);
        Transaction tx(db_);
        ok = tx.Started();
        for (const auto& [id, ids] : rows) {
            if (!ok) break;
            StatementUse w(writeRecent_);
            const int rc = w->Bind(1, id).Bind(2, std::string_view(ids)).Step();
            // A list whose account is gone is dropped; it must not block everyone else's.
            if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
                Log::Warning("storage: recent questions of unknown account {} dropped", id);
                continue;
            }
            ok = rc == SQLITE_DONE;
        }
        ok = ok && tx.Commit();
        if (!ok) Log::Error("storage: recent questions not written: {}", db_.LastError());
    }
    if (ok) return Done{};
    // Keep them for the next attempt.
    for (const auto& [id, ids] : rows) {
        auto& stripe = recent_[static_cast<std::size_t>(id) % recent_.size()];
        std::lock_guard lock(stripe.mutex);
        auto it = stripe.lists.find(id);
        if (it != stripe.lists.end()) it->second.dirty = true;
    }
    return StoreError{"recent questions not written"};
}

void SqliteStorage::RememberSession(const std::string& hash, Session session, std::int64_t expiresAt) {
    std::lock_guard lock(sessionMutex_);
    if (sessions_.size() > 200'000) sessions_.clear();  // a bound, not a policy: misses reload
    sessions_[hash] = CachedSession{session, expiresAt};
}

bool SqliteStorage::Prepare(std::string& error) {
    sqlite3* h = db_.Handle();
    const std::string cols = kAccountColumns;
    accountById_ = Statement(h, cols + "WHERE id = ?1");
    accountByCustomId_ = Statement(h, cols + "WHERE custom_id = ?1");
    accountByProfileId_ = Statement(h, cols + "WHERE profile_id = ?1");
    touchDevice_ = Statement(h,
        "UPDATE accounts SET last_login_at = ?2, gpgs_id = COALESCE(?3, gpgs_id), client_group = ?4, "
        "language = ?5, os = ?6 WHERE id = ?1");
    insertDevice_ = Statement(h,
        "INSERT INTO accounts(custom_id, gpgs_id, client_group, language, os, created_at, last_login_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6)");
    touchSocial_ = Statement(h,
        "UPDATE accounts SET last_login_at = ?2, avatar = COALESCE(?3, avatar) WHERE id = ?1");
    insertSocial_ = Statement(h,
        "INSERT INTO accounts(profile_id, base_id, avatar, created_at, last_login_at) "
        "VALUES(?1, ?2, ?3, ?4, ?4)");
    setName_ = Statement(h, "UPDATE accounts SET display_name = ?2, name_skeleton = ?3 WHERE id = ?1");
    setBase_ = Statement(h, "UPDATE accounts SET base_id = id WHERE id = ?1");
    purgeTokens_ = Statement(h, "DELETE FROM tokens WHERE device_account_id = ?1 AND expires_at <= ?2");
    insertToken_ = Statement(h,
        "INSERT INTO tokens(hash, account_id, device_account_id, expires_at) VALUES(?1, ?2, ?3, ?4)");
    findSession_ = Statement(h,
        "SELECT account_id, device_account_id, expires_at FROM tokens WHERE hash = ?1 AND expires_at > ?2");
    sessionDevice_ = Statement(h, "SELECT device_account_id FROM tokens WHERE hash = ?1");
    rebindSession_ = Statement(h, "UPDATE tokens SET account_id = device_account_id WHERE hash = ?1");
    setDeepInfo_ = Statement(h,
        "UPDATE accounts SET apple_user_id = COALESCE(?2, apple_user_id), email = COALESCE(?3, email) "
        "WHERE id = ?1");
    setPushToken_ = Statement(h, "UPDATE accounts SET push_token = ?2 WHERE id = ?1");
    listSettings_ = Statement(h, "SELECT name, value FROM settings ORDER BY name");
    putSetting_ = Statement(h,
        "INSERT INTO settings(name, value) VALUES(?1, ?2) "
        "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    removeSetting_ = Statement(h, "DELETE FROM settings WHERE name = ?1");
    readRecent_ = Statement(h, "SELECT ids FROM recent_questions WHERE account_id = ?1");
    writeRecent_ = Statement(h,
        "INSERT INTO recent_questions(account_id, ids) VALUES(?1, ?2) "
        "ON CONFLICT(account_id) DO UPDATE SET ids = excluded.ids");
    for (const Statement* s :
         {&accountById_, &accountByCustomId_, &accountByProfileId_, &touchDevice_, &insertDevice_,
          &touchSocial_, &insertSocial_, &setName_, &setBase_, &purgeTokens_, &insertToken_,
          &findSession_, &sessionDevice_, &rebindSession_, &setDeepInfo_, &setPushToken_,
          &listSettings_, &putSetting_, &removeSetting_, &readRecent_, &writeRecent_}) {
        if (!s->Valid()) {
            error = db_.LastError();
            return false;
        }
    }
    return true;
}

StoreError SqliteStorage::Fail(std::string_view what) {
    std::string message = std::string(what) + ": " + db_.LastError();
    Log::Error("storage: {}", message);
    return StoreError{std::move(message)};
}

std::optional<Account> SqliteStorage::ReadAccount(std::int64_t id, bool& ok) {
    StatementUse q(accountById_);
    q->Bind(1, id);
    const int rc = q->Step();
    ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (rc != SQLITE_ROW) return std::nullopt;
    return AccountFromRow(*q);
}

bool SqliteStorage::InsertToken(const TokenRecord& token, std::int64_t accountId,
                                std::int64_t deviceId, std::int64_t now) {
    {
        // Each login is a chance to drop the device's sessions that have run out.
        StatementUse purge(purgeTokens_);
        if (purge->Bind(1, deviceId).Bind(2, now).Step() != SQLITE_DONE) return false;
    }
    StatementUse ins(insertToken_);
    return ins->Bind(1, std::string_view(token.hash))
               .Bind(2, accountId)
               .Bind(3, deviceId)
               .Bind(4, token.expiresAt)
               .Step() == SQLITE_DONE;
}

bool SqliteStorage::NameNewAccount(std::int64_t id, const std::string* preferred) {
    auto tryName = [&](std::string_view name) {
        const std::string key = DisplayNameKey(name);
        StatementUse u(setName_);
        return u->Bind(1, id).Bind(2, name).Bind(3, NonEmpty(key)).Step();
    };
    if (preferred) {
        const int rc = tryName(*preferred);
        if (rc == SQLITE_DONE) return true;
        if ((rc & 0xFF) != SQLITE_CONSTRAINT) return false;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int rc = tryName(DefaultDisplayName(id, attempt));
        if (rc == SQLITE_DONE) return true;
        if ((rc & 0xFF) != SQLITE_CONSTRAINT) return false;
    }
    return false;
}

Expected<LoginOutcome> SqliteStorage::DeviceLogin(const DeviceLoginInfo& info,
                                                  const TokenRecord& token, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    if (!tx.Started()) return Fail("device login");
    LoginOutcome out;
    const std::string customId = secret_.CustomIdDigest(info.customId);
    {
        StatementUse find(accountByCustomId_);
        const int rc = find->Bind(1, std::string_view(customId)).Step();
        if (rc == SQLITE_ROW) {
            out.account = AccountFromRow(*find);
        } else if (rc != SQLITE_DONE) {
            return Fail("device login");
        } else {
            out.newlyCreated = true;
        }
    }
    if (out.newlyCreated) {
        StatementUse ins(insertDevice_);
        if (ins->Bind(1, std::string_view(customId))
                .Bind(2, NonEmpty(info.gpgsId))
                .Bind(3, std::string_view(info.group))
                .Bind(4, std::string_view(info.language))
                .Bind(5, std::string_view(info.os))
                .Bind(6, now)
                .Step() != SQLITE_DONE)
            return Fail("device login");
        const std::int64_t id = sqlite3_last_insert_rowid(db_.Handle());
        StatementUse base(setBase_);
        if (base->Bind(1, id).Step() != SQLITE_DONE || !NameNewAccount(id, nullptr))
            return Fail("device login");
        bool ok = false;
        auto created = ReadAccount(id, ok);
        if (!created) return Fail("device login");
        out.account = std::move(*created);
        out.account.lastLoginAt = 0;
    } else {
        StatementUse touch(touchDevice_);
        if (touch->Bind(1, out.account.id)
                .Bind(2, now)
                .Bind(3, NonEmpty(info.gpgsId))
                .Bind(4, std::string_view(info.group))
                .Bind(5, std::string_view(info.language))
                .Bind(6, std::string_view(info.os))
                .Step() != SQLITE_DONE)
            return Fail("device login");
    }
    if (!InsertToken(token, out.account.id, out.account.id, now) || !tx.Commit())
        return Fail("device login");
    RememberSession(token.hash, Session{out.account.id, out.account.id}, token.expiresAt);
    return out;
}

Expected<std::optional<Session>> SqliteStorage::FindSession(std::string_view tokenHash,
                                                            std::int64_t now) {
    const std::string hash(tokenHash);
    {
        std::lock_guard lock(sessionMutex_);
        auto it = sessions_.find(hash);
        if (it != sessions_.end()) {
            if (it->second.expiresAt > now) return std::optional<Session>(it->second.session);
            sessions_.erase(it);
            return std::optional<Session>{};
        }
    }
    Session session;
    std::int64_t expiresAt = 0;
    {
        std::lock_guard lock(mutex_);
        StatementUse q(findSession_);
        const int rc = q->Bind(1, tokenHash).Bind(2, now).Step();
        if (rc == SQLITE_DONE) return std::optional<Session>{};
        if (rc != SQLITE_ROW) return Fail("session lookup");
        session = Session{q->Int(0), q->Int(1)};
        expiresAt = q->Int(2);
    }
    RememberSession(hash, session, expiresAt);
    return std::optional<Session>(session);
}

Expected<LoginOutcome> SqliteStorage::SocialLogin(const SocialProfile& profile,
                                                  std::int64_t deviceAccountId,
                                                  const TokenRecord& token, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    if (!tx.Started()) return Fail("social login");
    LoginOutcome out;
    {
        StatementUse find(accountByProfileId_);
        const int rc = find->Bind(1, std::string_view(profile.profileId)).Step();
        if (rc == SQLITE_ROW) {
            out.account = AccountFromRow(*find);
        } else if (rc != SQLITE_DONE) {
            return Fail("social login");
        } else {
            out.newlyCreated = true;
        }
    }
    if (out.newlyCreated) {
        StatementUse ins(insertSocial_);
        if (ins->Bind(1, std::string_view(profile.profileId))
                .Bind(2, deviceAccountId)
                .Bind(3, std::string_view(profile.avatar))
                .Bind(4, now)
                .Step() != SQLITE_DONE)
            return Fail("social login");
        const std::int64_t id = sqlite3_last_insert_rowid(db_.Handle());
        const auto checked = CheckDisplayName(profile.fullname);
        const std::string* preferred = std::get_if<std::string>(&checked);
        if (!NameNewAccount(id, preferred)) return Fail("social login");
        bool ok = false;
        auto created = ReadAccount(id, ok);
        if (!created) return Fail("social login");
        out.account = std::move(*created);
        out.account.lastLoginAt = 0;
    } else {
        StatementUse touch(touchSocial_);
        if (touch->Bind(1, out.account.id).Bind(2, now).Bind(3, NonEmpty(profile.avatar)).Step() !=
            SQLITE_DONE)
            return Fail("social login");
        if (!profile.avatar.empty()) out.account.avatar = profile.avatar;
    }
    if (!InsertToken(token, out.account.id, deviceAccountId, now) || !tx.Commit())
        return Fail("social login");
    RememberSession(token.hash, Session{out.account.id, deviceAccountId}, token.expiresAt);
    return out;
}

Expected<std::optional<Account>> SqliteStorage::EndSocialSession(std::string_view tokenHash) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    if (!tx.Started()) return Fail("logout");
    std::int64_t deviceId = 0;
    {
        StatementUse q(sessionDevice_);
        const int rc = q->Bind(1, tokenHash).Step();
        if (rc == SQLITE_DONE) return std::optional<Account>{};
        if (rc != SQLITE_ROW) return Fail("logout");
        deviceId = q->Int(0);
    }
    {
        StatementUse u(rebindSession_);
        if (u->Bind(1, tokenHash).Step() != SQLITE_DONE) return Fail("logout");
    }
    bool ok = false;
    auto account = ReadAccount(deviceId, ok);
    if (!ok || !tx.Commit()) return Fail("logout");
    std::lock_guard cacheLock(sessionMutex_);
    if (auto it = sessions_.find(std::string(tokenHash)); it != sessions_.end())
        it->second.session.accountId = deviceId;
    return account;
}

Expected<std::optional<Account>> SqliteStorage::FindAccount(std::int64_t id) {
    std::lock_guard lock(mutex_);
    bool ok = false;
    auto account = ReadAccount(id, ok);
    if (!ok) return Fail("account lookup");
    return account;
}

Expected<bool> SqliteStorage::SetDisplayName(std::int64_t id, std::string_view name) {
    const std::string key = DisplayNameKey(name);
    std::lock_guard lock(mutex_);
    StatementUse u(setName_);
    const int rc = u->Bind(1, id).Bind(2, name).Bind(3, NonEmpty(key)).Step();
    if (rc == SQLITE_DONE) return true;
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) return false;
    return Fail("display name update");
}

Expected<Done> SqliteStorage::SetDeepInfo(std::int64_t id, std::optional<std::string_view> appleUserId,
                                          std::optional<std::string_view> email) {
    std::lock_guard lock(mutex_);
    StatementUse u(setDeepInfo_);
    if (u->Bind(1, id).Bind(2, appleUserId).Bind(3, email).Step() != SQLITE_DONE)
        return Fail("deep info update");
    return Done{};
}

Expected<Done> SqliteStorage::SetPushToken(std::int64_t id, std::string_view token) {
    std::lock_guard lock(mutex_);
    StatementUse u(setPushToken_);
    if (u->Bind(1, id).Bind(2, token).Step() != SQLITE_DONE) return Fail("push token update");
    return Done{};
}

Expected<SettingList> SqliteStorage::ListSettings() {
    std::lock_guard lock(mutex_);
    StatementUse q(listSettings_);
    SettingList out;
    for (;;) {
        const int rc = q->Step();
        if (rc == SQLITE_DONE) return out;
        if (rc != SQLITE_ROW) return Fail("settings list");
        out.emplace_back(q->Text(0), q->Text(1));
    }
}

Expected<Done> SqliteStorage::PutSetting(std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex_);
    StatementUse u(putSetting_);
    if (u->Bind(1, name).Bind(2, value).Step() != SQLITE_DONE) return Fail("setting update");
    return Done{};
}

Expected<bool> SqliteStorage::RemoveSetting(std::string_view name) {
    std::lock_guard lock(mutex_);
    StatementUse u(removeSetting_);
    if (u->Bind(1, name).Step() != SQLITE_DONE) return Fail("setting removal");
    return sqlite3_changes(db_.Handle()) > 0;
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
        {
            std::lock_guard lock(mutex_);
            StatementUse q(readRecent_);
            const int rc = q->Bind(1, accountId).Step();
            if (rc == SQLITE_ROW) {
                list.ids = ParseIds(q->Text(0));
            } else if (rc != SQLITE_DONE) {
                return Fail("recent questions");
            }
        }
        it = stripe.lists.emplace(accountId, std::move(list)).first;
    }
    it->second.ids = update(std::move(it->second.ids));
    it->second.dirty = true;
    it->second.lastUse = tick_;
    return Done{};
}

}  // namespace server
