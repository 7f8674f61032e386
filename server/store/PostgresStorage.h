#pragma once
// Storage in a PostgreSQL database that several server processes share. Nothing a
// request depends on is kept only in one process's memory: settings, the recently served
// questions and social sessions are read from the database each time, so a player's next
// request may reach any process. Device sessions, which cannot change once issued, are
// also kept in the process that read or issued them (SessionCache.h). Device ids are kept as digests keyed by the server's
// secret, which every process of one game must share (server.secret in its data folder).
#include <memory>

#include "server/store/PostgresDatabase.h"
#include "server/store/ServerSecret.h"
#include "server/store/SessionCache.h"
#include "server/store/Storage.h"

namespace server {

class PostgresStorage final : public Storage {
public:
    static std::unique_ptr<PostgresStorage> Open(std::shared_ptr<PostgresDatabase> database, ServerSecret secret);

    Expected<LoginOutcome> DeviceLogin(const DeviceLoginInfo& info, const TokenRecord& token,
                                       std::int64_t now) override;
    Expected<std::optional<Session>> FindSession(std::string_view tokenHash, std::int64_t now) override;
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
    Expected<Done> PutSetting(std::string_view name, std::string_view value) override;
    Expected<bool> RemoveSetting(std::string_view name) override;
    Expected<Done> UpdateRecentQuestions(std::int64_t accountId, const RecentUpdate& update) override;

private:
    PostgresStorage(std::shared_ptr<PostgresDatabase> database, ServerSecret secret)
        : database_(std::move(database)), secret_(std::move(secret)) {}
    // Runs one statement outside a transaction; a failure is logged and named after `what`.
    Expected<PgResult> One(std::string_view what, std::string_view sql, std::initializer_list<PgParam> params);
    std::optional<StoreError> Transaction(std::string_view what, const PostgresDatabase::Job& job);

    std::shared_ptr<PostgresDatabase> database_;
    ServerSecret secret_;
    SessionCache sessions_;
};

// A failure of the PostgreSQL stores: logged under the store's name, returned to the caller.
StoreError PgFailure(std::string_view store, std::string_view what, const std::string& reason);

}  // namespace server
