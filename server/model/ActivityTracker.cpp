#include "server/model/ActivityTracker.h"

#include <algorithm>

namespace server {

void ActivityTracker::Touch(std::int64_t accountId, std::int64_t now) {
    std::lock_guard lock(mutex_);
    auto& seen = lastSeen_[accountId];
    seen = std::max(seen, now);
}

std::optional<std::int64_t> ActivityTracker::LastSeen(std::int64_t accountId) const {
    std::lock_guard lock(mutex_);
    auto it = lastSeen_.find(accountId);
    if (it == lastSeen_.end()) return std::nullopt;
    return it->second;
}

}  // namespace server
