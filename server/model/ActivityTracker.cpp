#include "server/model/ActivityTracker.h"

#include <algorithm>

namespace server {

void ActivityTracker::Touch(std::int64_t accountId, std::int64_t now) {
    bool due = false;
    std::int64_t local = 0;
    {
        auto& stripe = StripeOf(accountId);
        std::lock_guard lock(stripe.mutex);
        auto& seen = stripe.lastSeen[accountId];
        seen.local = std::max(seen.local, now);
        if (!share_) return;
        if (seen.local - seen.shared >= kShareEverySeconds || seen.shared == 0) {
            seen.shared = seen.local;
            due = true;
            local = seen.local;
        }
    }
    // The batch's lock is taken only when there is something for it (a look that misses
    // a time just added leaves it to the next touch).
    if (!due && (!hasPending_.load(std::memory_order_relaxed) ||
                 now - publishedAt_.load(std::memory_order_relaxed) < 1))
        return;
    SeenTimes batch;
    {
        std::lock_guard lock(pendingMutex_);
        if (due) pending_.emplace_back(accountId, local);
        const bool wait = pending_.empty() || now - publishedAt_.load(std::memory_order_relaxed) < 1;
        if (!wait) {
            publishedAt_.store(now, std::memory_order_relaxed);
            batch.swap(pending_);
        }
        hasPending_.store(!pending_.empty(), std::memory_order_relaxed);
        if (wait) return;
    }
    // Outside the lock: the other workers go on touching while this one talks to the share.
    share_->Publish(batch, now);
}

std::optional<std::int64_t> ActivityTracker::LastSeen(std::int64_t accountId) const {
    std::optional<std::int64_t> local;
    {
        auto& stripe = StripeOf(accountId);
        std::lock_guard lock(stripe.mutex);
        if (auto it = stripe.lastSeen.find(accountId); it != stripe.lastSeen.end()) local = it->second.local;
    }
    const auto shared = share_ ? share_->LastSeen(accountId) : std::nullopt;
    if (local && shared) return std::max(*local, *shared);
    return local ? local : shared;
}

}  // namespace server
