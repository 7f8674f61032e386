#pragma once
// When each account last made an authenticated request to this process: what the
// friends lists show as online, and since when an absent friend has been away. Kept in
// memory beside the rooms (a restart shows everybody offline until they call again).
// Safe to call from every worker thread at once.
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace server {

class ActivityTracker {
public:
    void Touch(std::int64_t accountId, std::int64_t now);
    std::optional<std::int64_t> LastSeen(std::int64_t accountId) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::int64_t, std::int64_t> lastSeen_;
};

}  // namespace server
