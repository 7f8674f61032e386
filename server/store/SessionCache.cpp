/*
 * Spreads the cached sessions over several stripes by the hash of the token digest, so threads
 * block one another only when their tokens fall in the same stripe. Find, Keep and Forget lock
 * just that one stripe. Entries leave when Find meets a stale one, when Keep sweeps its stripe, or
 * through Forget.
 */
#include "server/store/SessionCache.h"

#include <algorithm>
#include <functional>

namespace server {

SessionCache::Stripe& SessionCache::StripeOf(std::string_view tokenHash) {
    return stripes_[std::hash<std::string_view>{}(tokenHash) % stripes_.size()];
}

std::optional<Session> SessionCache::Find(std::string_view tokenHash, std::int64_t now) {
    Stripe& stripe = StripeOf(tokenHash);
    std::lock_guard lock(stripe.mutex);
    const auto it = stripe.entries.find(std::string(tokenHash));
    if (it == stripe.entries.end()) return std::nullopt;
    if (it->second.expiresAt <= now || it->second.keptUntil <= now) {
        stripe.entries.erase(it);
        return std::nullopt;
    }
    // A hit does not extend keptUntil, so even a busy session is read from the database again.
    return it->second.session;
}

void SessionCache::Keep(std::string_view tokenHash, const Session& session, std::int64_t expiresAt, std::int64_t now) {
    if (session.accountId != session.deviceAccountId || expiresAt <= now) return;
    Stripe& stripe = StripeOf(tokenHash);
    std::lock_guard lock(stripe.mutex);
    // Once every kept period, the stripe drops what has run out.
    if (now - stripe.sweptAt >= kKeptSeconds) {
        stripe.sweptAt = now;
        std::erase_if(stripe.entries, [now](const auto& e) { return e.second.expiresAt <= now || e.second.keptUntil <= now; });
    }
    // With now 1000, a token expiring at 1030 is kept until 1030, one expiring at 5000 until 1060.
    stripe.entries.insert_or_assign(std::string(tokenHash), Entry{session, expiresAt, std::min(expiresAt, now + kKeptSeconds)});
}

void SessionCache::Forget(std::string_view tokenHash) {
    Stripe& stripe = StripeOf(tokenHash);
    std::lock_guard lock(stripe.mutex);
    stripe.entries.erase(std::string(tokenHash));
}

// Locks the stripes one after another, so under load the total may match no single moment.
std::size_t SessionCache::Size() {
    std::size_t n = 0;
    for (auto& stripe : stripes_) {
        std::lock_guard lock(stripe.mutex);
        n += stripe.entries.size();
    }
    return n;
}

}  // namespace server
