#pragma once
// The sandbox push service's records: one registration token per device (digests only,
// as for every token this process keeps) and every message sent to a token. Kept in its
// own SQLite file beside the game's database, like the sandbox social network's.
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

struct PushRecord {
    std::int64_t id = 0;
    std::string tokenHash;  // the addressee's token digest
    std::string from;
    std::string type;
    std::string dataJson;  // a JSON object of strings, in the order sent
    std::string title;
    std::string body;
    std::int64_t sentAt = 0;
};

class PushStore {
public:
    static Expected<std::unique_ptr<PushStore>> Open(const std::filesystem::path& file);
    PushStore(const PushStore&) = delete;
    PushStore& operator=(const PushStore&) = delete;

    // The device's token from now on; the one it held before stops being registered.
    Expected<Done> Register(std::string_view deviceHash, std::string_view tokenHash, std::int64_t now);
    // Whether the token is the device's current one.
    Expected<bool> IsCurrent(std::string_view deviceHash, std::string_view tokenHash);
    Expected<bool> IsRegistered(std::string_view tokenHash);

    Expected<std::int64_t> AddMessage(const PushRecord& message);
    // Messages to a token with ids above afterId, oldest first, at most limit.
    Expected<std::vector<PushRecord>> MessagesFor(std::string_view tokenHash, std::int64_t afterId,
                                                  std::size_t limit);
    // Every message, oldest first, at most limit (the newest ones when there are more).
    Expected<std::vector<PushRecord>> AllMessages(std::size_t limit);

private:
    PushStore() = default;
    StoreError Fail(std::string_view what);
    Expected<std::vector<PushRecord>> Read(Statement& query);

    std::mutex mutex_;  // one connection shared by the server's workers
    SqliteDb db_;
};

}  // namespace server::sandbox
