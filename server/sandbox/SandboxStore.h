#pragma once
// The sandbox social network's records: accounts, friendships, what each account granted
// the game, access tokens (digests only), app requests, feed shares and uploaded photos.
// Kept in their own SQLite file beside the game's database: the social network is another
// service that this process happens to host, and its schema evolves on its own.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Expected.h"
#include "server/store/Sqlite.h"

namespace server::sandbox {

struct SandboxAccount {
    std::int64_t id = 0;
    std::string name;
    std::int64_t createdAt = 0;
};

struct PermissionState {
    std::string name;
    bool granted = false;  // false: declined
};

struct AppRequestRecord {
    std::int64_t id = 0;
    std::int64_t senderId = 0;
    std::string senderName;
    std::string message;
    std::string data;
    std::string title;
    std::int64_t createdAt = 0;
    std::vector<std::int64_t> recipients;
};

struct FeedShare {
    std::optional<std::int64_t> to;
    std::string link, name, caption, description, picture, source;
};

class SandboxStore {
public:
    static Expected<std::unique_ptr<SandboxStore>> Open(const std::filesystem::path& file);
    SandboxStore(const SandboxStore&) = delete;
    SandboxStore& operator=(const SandboxStore&) = delete;

    static int LatestSchemaVersion();

    Expected<SandboxAccount> CreateAccount(std::string_view name, std::int64_t now);
    Expected<std::optional<SandboxAccount>> FindAccount(std::int64_t id);
    // Newest first.
    Expected<std::vector<SandboxAccount>> ListAccounts(std::size_t limit);

    // Friendship is mutual; adding it twice or asking to befriend oneself does nothing.
    Expected<bool> AddFriendship(std::int64_t a, std::int64_t b);
    Expected<bool> RemoveFriendship(std::int64_t a, std::int64_t b);
    Expected<bool> AreFriends(std::int64_t a, std::int64_t b);
    // Friends of an account ordered by id, starting after `afterId`, at most limit.
    Expected<std::vector<SandboxAccount>> Friends(std::int64_t account, std::int64_t afterId, std::size_t limit);
    Expected<std::int64_t> FriendCount(std::int64_t account);

    // Records each permission as granted or declined (a later answer replaces an earlier).
    Expected<Done> SetPermissions(std::int64_t account, const std::vector<PermissionState>& answers);
    Expected<std::vector<PermissionState>> Permissions(std::int64_t account);
    Expected<bool> HasPermission(std::int64_t account, std::string_view name);

    Expected<Done> StoreToken(std::string_view hash, std::int64_t account, std::int64_t expiresAt);
    // The account a live token names.
    Expected<std::optional<std::int64_t>> TokenAccount(std::string_view hash, std::int64_t now);
    Expected<Done> RevokeToken(std::string_view hash);

    Expected<std::int64_t> AddAppRequest(const AppRequestRecord& request);
    // Requests sent to an account, newest first.
    Expected<std::vector<AppRequestRecord>> ReceivedAppRequests(std::int64_t account, std::size_t limit);
    Expected<std::int64_t> AddShare(std::int64_t account, const FeedShare& share, std::int64_t now);
    // The picture is kept as the base64 text it arrived in (checked to be a PNG first).
    Expected<std::int64_t> AddPhoto(std::int64_t account, std::string_view fileName, std::string_view caption,
                                    std::string_view pngBase64, std::int64_t now);
    Expected<std::int64_t> CountShares(std::int64_t account);
    Expected<std::int64_t> CountPhotos(std::int64_t account);

private:
    SandboxStore() = default;
    StoreError Fail(std::string_view what);

    std::mutex mutex_;  // one connection shared by the server's workers
    SqliteDb db_;
};

}  // namespace server::sandbox
