#pragma once
// Storage in one SQLite file (WAL mode) in the server's data folder, on the shared
// SqliteDatabase: reads on its read connections, writes through its grouped commits. Device
// ids are kept only as digests keyed by the server's secret beside the database.
// The global settings are served from memory and read again as soon as another
// connection (an operator's command, say) has changed the file.
// The question fetch, which every match repeats, is served from memory: live sessions
// are cached, and the recently served lists are written back in batches twice a second
// (a crash loses at most that much of the history, never an account or a session).
#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/model/StringHash.h"
#include "server/store/ServerSecret.h"
#include "server/store/SqliteDatabase.h"
#include "server/store/Storage.h"

namespace server {

class SqliteStorage final : public Storage {
public:
    // Opens (creating if needed) the database file and brings its schema up to date.
    static Expected<std::unique_ptr<SqliteStorage>> Open(const std::filesystem::path& file);
    // Works on a database the process shares between its stores.
    static Expected<std::unique_ptr<SqliteStorage>> Open(std::shared_ptr<SqliteDatabase> database);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    // Writes the recently served lists held in memory now rather than at the next tick.
    Expected<Done> FlushRecentQuestions();

    Expected<LoginOutcome> DeviceLogin(const DeviceLoginInfo& info, const TokenRecord& token,
                                       std::int64_t now) override;
    void DeviceLoginAsync(DeviceLoginInfo info, TokenRecord token, std::int64_t now,
                          Completion<LoginOutcome> done) override;
    Expected<std::optional<Session>> FindSession(std::string_view tokenHash,
                                                 std::int64_t now) override;
    Expected<LoginOutcome> SocialLogin(const SocialProfile& profile, std::int64_t deviceAccountId,
                                       const TokenRecord& token, std::int64_t now) override;
    Expected<std::optional<Account>> EndSocialSession(std::string_view tokenHash) override;
    Expected<std::optional<Account>> FindAccount(std::int64_t id) override;
    Expected<bool> SetDisplayName(std::int64_t id, std::string_view name) override;
    Expected<Done> SetDeepInfo(std::int64_t id, std::optional<std::string_view> appleUserId,
                               std::optional<std::string_view> email) override;
    Expected<Done> SetPushToken(std::int64_t id, std::string_view token) override;
    Expected<std::optional<std::string>> PushToken(std::int64_t id) override;
    Expected<SettingList> ListSettings() override;
    Expected<std::shared_ptr<const SettingList>> SettingsSnapshot() override;
    Expected<Done> PutSetting(std::string_view name, std::string_view value) override;
    Expected<bool> RemoveSetting(std::string_view name) override;
    Expected<Done> UpdateRecentQuestions(std::int64_t accountId, const RecentUpdate& update) override;

private:
    SqliteStorage(std::shared_ptr<SqliteDatabase> database, ServerSecret secret)
        : database_(std::move(database)), secret_(std::move(secret)) {}
    static StoreError Fail(std::string_view what, SqliteDb& db);
    static StoreError Fail(std::string_view what, const std::string& reason);
    // Runs a write job; its own failure (`failed` set by the job) or the commit's becomes
    // a StoreError naming `what`.
    std::optional<StoreError> Write(std::string_view what, const std::function<bool(SqliteDb&, std::string&)>& job);
    // What a job wrapped for the shared writer left, read once its transaction ended.
    struct WriteRun {
        bool ran = false;
        std::string reason;
    };
    static SqliteDatabase::WriteJob WrapJob(std::function<bool(SqliteDb&, std::string&)> job,
                                            std::shared_ptr<WriteRun> run);
    static std::optional<StoreError> WriteResult(std::string_view what, const WriteRun& run, bool committed);
    // The device login's write; it leaves the account in `out`.
    std::function<bool(SqliteDb&, std::string&)> DeviceLoginJob(DeviceLoginInfo info, TokenRecord token,
                                                                std::int64_t now,
                                                                std::shared_ptr<LoginOutcome> out) const;

    void RememberSession(std::string_view hash, Session session, std::int64_t expiresAt);
    void FlushLoop();
    // The settings as this process last read them, read again when the file changed.
    Expected<std::shared_ptr<const SettingList>> CurrentSettings();

    struct CachedSession {
        Session session;
        std::int64_t expiresAt = 0;
    };
    struct RecentList {
        ServedQuestions served;
        bool dirty = false;
        std::uint64_t lastUse = 0;
    };
    // Each stripe on cache lines of its own: every worker takes these locks on every fetch.
    struct alignas(64) RecentStripe {
        std::mutex mutex;
        std::unordered_map<std::int64_t, RecentList> lists;
    };
    struct alignas(64) SessionStripe {
        std::mutex mutex;
        std::unordered_map<std::string, CachedSession, StringHash, std::equal_to<>> sessions;
    };
    SessionStripe& SessionsOf(std::string_view tokenHash);

    std::shared_ptr<SqliteDatabase> database_;
    ServerSecret secret_;  // keys the stored digests of device ids

    // Sessions by token digest, in lock stripes: every authenticated request looks here.
    std::array<SessionStripe, 16> sessions_;
    std::array<RecentStripe, 32> recent_;
    std::atomic<std::uint64_t> tick_{0};
    std::mutex flushMutex_;
    std::condition_variable flushWake_;
    bool stopping_ = false;
    std::thread flusher_;

    // A connection of its own that notices other connections' commits (data_version).
    std::mutex watchMutex_;
    SqliteDb watch_;
    std::int64_t watchedVersion_ = -1;
    std::atomic<std::int64_t> lastWatchNs_{0};
    std::atomic<std::shared_ptr<const SettingList>> settings_;
};

}  // namespace server
