#pragma once
// Everything the handlers keep: accounts, login sessions, global settings and which
// questions each player was served lately. SQLite implements it today; a shared
// database (for several server processes) can implement it without touching a handler.
// Implementations are safe to call from every worker thread at once.
#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/model/Account.h"
#include "server/model/ServedQuestions.h"
#include "server/store/Expected.h"

namespace server {

// A token as it is kept: only its SHA-256 digest (hex), never the token itself.
struct TokenRecord {
    std::string hash;
    std::int64_t expiresAt = 0;
};

struct LoginOutcome {
    Account account;
    bool newlyCreated = false;
};

using SettingList = std::vector<std::pair<std::string, std::string>>;

class Storage {
public:
    virtual ~Storage() = default;

    // Finds or creates the device account of info.customId and opens a session on it.
    virtual Expected<LoginOutcome> DeviceLogin(const DeviceLoginInfo& info, const TokenRecord& token,
                                               std::int64_t now) = 0;
    // DeviceLogin without waiting for its commit. This default makes the blocking call.
    virtual void DeviceLoginAsync(DeviceLoginInfo info, TokenRecord token, std::int64_t now,
                                  Completion<LoginOutcome> done) {
        done(DeviceLogin(info, token, now));
    }
    // The session of a token digest that has not expired at `now`.
    virtual Expected<std::optional<Session>> FindSession(std::string_view tokenHash,
                                                         std::int64_t now) = 0;
    // Finds or creates the account of a social profile (based on deviceAccountId when it
    // is new) and opens a new session on it that remembers the device account.
    virtual Expected<LoginOutcome> SocialLogin(const SocialProfile& profile,
                                               std::int64_t deviceAccountId,
                                               const TokenRecord& token, std::int64_t now) = 0;
    // Points the session of the token back at its device account and returns that
    // account; nullopt when the token has no session.
    virtual Expected<std::optional<Account>> EndSocialSession(std::string_view tokenHash) = 0;

    virtual Expected<std::optional<Account>> FindAccount(std::int64_t id) = 0;
    // False when another account already holds the name (compared without case).
    virtual Expected<bool> SetDisplayName(std::int64_t id, std::string_view name) = 0;
    // Absent values are left as they are.
    virtual Expected<Done> SetDeepInfo(std::int64_t id, std::optional<std::string_view> appleUserId,
                                       std::optional<std::string_view> email) = 0;
    virtual Expected<Done> SetPushToken(std::int64_t id, std::string_view token) = 0;
    // The push token the account linked last, else its base account's (the player's
    // device); nullopt when neither has one.
    virtual Expected<std::optional<std::string>> PushToken(std::int64_t id) = 0;

    virtual Expected<SettingList> ListSettings() = 0;
    // The settings as one list that never changes, sorted by name, for answering from
    // without a copy. This default copies ListSettings.
    virtual Expected<std::shared_ptr<const SettingList>> SettingsSnapshot() {
        auto list = ListSettings();
        if (!list) return StoreError{list.Error()};
        std::stable_sort(list->begin(), list->end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return std::shared_ptr<const SettingList>(std::make_shared<SettingList>(std::move(*list)));
    }
    virtual Expected<Done> PutSetting(std::string_view name, std::string_view value) = 0;
    // False when there was no such setting.
    virtual Expected<bool> RemoveSetting(std::string_view name) = 0;

    // Reads the questions recently served to the account, lets `update` change them and
    // keeps the result, all in one step so that concurrent fetches cannot lose ids. An
    // implementation may hold the list in memory (its marks with it) and write it back
    // shortly afterwards rather than at once.
    using RecentUpdate = std::function<void(ServedQuestions&)>;
    virtual Expected<Done> UpdateRecentQuestions(std::int64_t accountId,
                                                 const RecentUpdate& update) = 0;
};

}  // namespace server
