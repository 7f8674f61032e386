#pragma once
// When each account last made an authenticated request: what the friends lists show as
// online, and since when an absent friend has been away. Kept in this process's memory
// (a restart shows everybody offline until they call again) and, when several server
// processes serve one game, shared through an ActivityShare so that a player seen by one
// process is online for all. What a process saw reaches the share in batches, at most
// one a second, and a player's time only once it has moved on by kShareEverySeconds:
// a friends list may show a time up to that much older than the newest.
// Safe to call from every worker thread at once.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server {

using SeenTimes = std::vector<std::pair<std::int64_t, std::int64_t>>;  // account id, Unix seconds

// Where several processes keep the times they saw; each keeps the latest time given.
class ActivityShare {
public:
    virtual ~ActivityShare() = default;
    virtual void Publish(const SeenTimes& seen, std::int64_t now) = 0;
    // The latest shared time of the account; nullopt when none (or the share is unreachable).
    virtual std::optional<std::int64_t> LastSeen(std::int64_t accountId) = 0;
};

class ActivityTracker {
public:
    static constexpr std::int64_t kShareEverySeconds = 10;

    explicit ActivityTracker(std::shared_ptr<ActivityShare> share = nullptr) : share_(std::move(share)) {}

    void Touch(std::int64_t accountId, std::int64_t now);
    std::optional<std::int64_t> LastSeen(std::int64_t accountId) const;

private:
    struct Seen {
        std::int64_t local = 0;
        std::int64_t shared = 0;  // the latest time handed to the share
    };
    // Every authenticated request touches: the accounts are spread over lock stripes,
    // each on cache lines of its own, so that workers seldom meet on one.
    struct alignas(64) Stripe {
        std::mutex mutex;
        std::unordered_map<std::int64_t, Seen> lastSeen;
    };
    Stripe& StripeOf(std::int64_t accountId) const {
        return stripes_[static_cast<std::uint64_t>(accountId) % stripes_.size()];
    }

    mutable std::array<Stripe, 16> stripes_;
    std::shared_ptr<ActivityShare> share_;
    std::mutex pendingMutex_;
    SeenTimes pending_;
    std::atomic<bool> hasPending_{false};
    std::atomic<std::int64_t> publishedAt_{0};
};

}  // namespace server
