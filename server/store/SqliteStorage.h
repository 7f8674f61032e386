#pragma once
// Storage in one SQLite file (WAL mode) in the server's data folder, beside the server's
// secret (device ids are kept only as digests keyed by it). Workers share one
// connection behind a mutex: each call is a few indexed statements, so the lock is held
// for microseconds, and SQLite's busy waits (which sleep) never hit the request path.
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

#include "server/store/ServerSecret.h"
#include "server/store/Sqlite.h"
#include "server/store/Storage.h"

namespace server {

class SqliteStorage final : public Storage {
public:
    // Opens (creating if needed) the database file and brings its schema up to date.
    static Expected<std::unique_ptr<SqliteStorage>> Open(const std::filesystem::path& file);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    // Writes the recently served lists held in memory now rather than at the next tick.
    Expected<Done> FlushRecentQuestions();

    Expected<LoginOutcome> DeviceLogin(const DeviceLoginInfo& info, const TokenRecord& token,
                                       std::int64_t now) override;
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
    Expected<SettingList> ListSettings() override;
    Expected<Done> PutSetting(std::string_view name, std::string_view value) override;
    Expected<bool> RemoveSetting(std::string_view name) override;
    Expected<Done> UpdateRecentQuestions(std::int64_t accountId, const RecentUpdate& update) override;

private:
    explicit SqliteStorage(ServerSecret secret) : secret_(std::move(secret)) {}
    bool Prepare(std::string& error);
    StoreError Fail(std::string_view what);
    std::optional<Account> ReadAccount(std::int64_t id, bool& ok);
    bool InsertToken(const TokenRecord& token, std::int64_t accountId, std::int64_t deviceId,
                     std::int64_t now);
    // Gives a new account the first free name among `preferred` and the defaults.
    bool NameNewAccount(std::int64_t id, const std::string* preferred);

    void RememberSession(const std::string& hash, Session session, std::int64_t expiresAt);
    void FlushLoop();

    struct CachedSession {
        Session session;
        std::int64_t expiresAt = 0;
    };
    struct RecentList {
        std::vector<int> ids;
        bool dirty = false;
        std::uint64_t lastUse = 0;
    };
    struct RecentStripe {
        std::mutex mutex;
        std::unordered_map<std::int64_t, RecentList> lists;
    };

    ServerSecret secret_;  // keys the stored digests of device ids
    std::mutex sessionMutex_;
    std::unordered_map<std::string, CachedSession> sessions_;
    std::array<RecentStripe, 32> recent_;
    std::atomic<std::uint64_t> tick_{0};
    std::mutex flushMutex_;
    std::condition_variable flushWake_;
    bool stopping_ = false;
    std::thread flusher_;

    std::mutex mutex_;  // the connection and its statements
    SqliteDb db_;
    // Checkpoints run here, on the flusher thread, so that their disk syncs never hold
    // up a request (WAL lets a checkpoint run beside the writer).
    SqliteDb checkpointDb_;
    Statement accountById_, accountByCustomId_, accountByProfileId_, touchDevice_, insertDevice_,
        touchSocial_, insertSocial_, setName_, setBase_, purgeTokens_, insertToken_, findSession_,
        sessionDevice_, rebindSession_, setDeepInfo_, setPushToken_, listSettings_, putSetting_,
        removeSetting_, readRecent_, writeRecent_;
};

}  // namespace server
