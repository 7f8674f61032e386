#include "server/model/ActivityTracker.h"

#include <algorithm>

namespace server {

void ActivityTracker::Touch(std::int64_t accountId, std::int64_t now) {
    SeenTimes batch;
    {
        std::lock_guard lock(mutex_);
        auto& seen = lastSeen_[accountId];
        seen.local = std::max(seen.local, now);
        if (!share_) return;
        if (seen.local - seen.shared >= kShareEverySeconds || seen.shared == 0) {
            seen.shared = seen.local;
            pending_.emplace_back(accountId, seen.local);
        }
        if (pending_.empty() || now - publishedAt_ < 1) return;
        publishedAt_ = now;
        batch.swap(pending_);
    }
    // Outside the lock: the other workers go on touching while this one talks to the share.
    share_->Publish(batch, now);
}

std::optional<std::int64_t> ActivityTracker::LastSeen(std::int64_t accountId) const {
    std::optional<std::int64_t> local;
    {
        std::lock_guard lock(mutex_);
        if (auto it = lastSeen_.find(accountId); it != lastSeen_.end()) local = it->second.local;
    }
    const auto shared = share_ ? share_->LastSeen(accountId) : std::nullopt;
    if (local && shared) return std::max(*local, *shared);
    return local ? local : shared;
}

}  // namespace server
