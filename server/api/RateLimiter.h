#pragma once
// Token buckets by key (a client address, a login token): each key may spend `burst`
// calls at once and earns them back at `perSecond`. Keys that have refilled completely
// are forgotten, so memory follows the callers of the last moments, not all callers ever.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/model/StringHash.h"

namespace server {

struct RateLimit {
    double burst = 0;      // 0: no limit
    double perSecond = 0;  // refill
    bool Limited() const { return burst > 0; }
};

// Buckets that several server processes keep in one place, so that a client reaching
// several of them still has one limit.
struct SharedSpend {
    std::int64_t wait = 0;   // as RateLimiter::Take answers
    std::int64_t taken = 0;  // calls taken from the bucket
};

class SharedBuckets {
public:
    virtual ~SharedBuckets() = default;
    // As RateLimiter::Take (take) or Wait for `key` under `limit`; a take may take up to
    // `most` calls at once while the bucket stays at least half full (the caller spends the
    // rest without asking again). nullopt when the buckets cannot be reached.
    virtual std::optional<SharedSpend> Spend(std::string_view key, const RateLimit& limit, bool take,
                                             std::int64_t most) = 0;
    // Takes up to `most` calls ahead of need, without waiting, and only while the bucket
    // stays more than half full (none otherwise: a client near its limit holds few calls
    // that the others cannot see). `done` runs once with the answer, on whichever thread
    // has it, and must not wait for these buckets. By default nothing is taken ahead.
    using SpendDone = std::function<void(std::optional<SharedSpend>)>;
    virtual void TakeAheadAsync(std::string_view, const RateLimit&, std::int64_t, SpendDone done) {
        done(std::nullopt);
    }
};

class RateLimiter {
public:
    // clockMs: a steady clock in milliseconds. With `shared`, buckets are kept there under
    // `name` (and in this process's memory only while it cannot be reached).
    RateLimiter(RateLimit limit, std::function<std::int64_t()> clockMs, std::shared_ptr<SharedBuckets> shared = nullptr,
                std::string name = {});

    // A busy client's calls are taken from the shared bucket a tenth of its burst at a time
    // (at most kLeaseCalls; one, so none ahead, for bursts under 20) while it is at least
    // half full, and kept this long: most of its calls then ask nobody, and what other
    // processes cannot see stays a small part of the burst.
    static constexpr std::int64_t kLeaseCalls = 32;
    static constexpr std::int64_t kLeaseMs = 30'000;
    // Spends one call of `key`: 0 when it may go ahead, otherwise the whole seconds to
    // wait before the next one would be allowed (nothing is spent then).
    std::int64_t Take(std::string_view key);
    // The same answer without spending anything.
    std::int64_t Wait(std::string_view key);

private:
    struct Bucket {
        double tokens = 0;
        std::int64_t atMs = 0;
    };
    // Calls taken from the shared bucket at once and not spent yet.
    struct Lease {
        std::int64_t calls = 0;
        std::int64_t untilMs = 0;
        bool refilling = false;  // more are being taken ahead
        // Calls taken at `nowMs` join those still valid then, and all are kept kLeaseMs.
        void Add(std::int64_t more, std::int64_t nowMs) {
            if (nowMs >= untilMs) calls = 0;
            calls += more;
            untilMs = nowMs + kLeaseMs;
        }
    };
    struct Stripe {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
        std::unordered_map<std::string, Lease, StringHash, std::equal_to<>> leases;
        std::int64_t sweptAtMs = 0;
    };
    // With this few left the next ones are taken ahead, without the call waiting for
    // them, so a steady client's calls never wait on the shared buckets.
    static constexpr std::int64_t kRefillAt = 2;
    using Stripes = std::array<Stripe, 16>;
    std::int64_t Spend(std::string_view key, bool take);
    std::int64_t SpendShared(std::string_view key, bool take, std::int64_t nowMs, bool& answered);
    static Stripe& StripeOf(Stripes& stripes, std::string_view key);
    void TakeAhead(std::string key, std::int64_t nowMs);
    void Refill(Bucket& bucket, std::int64_t nowMs) const;
    void Sweep(Stripe& stripe, std::int64_t nowMs);

    RateLimit limit_;
    std::int64_t leaseCalls_;
    std::function<std::int64_t()> clockMs_;
    // Shared with the answers of calls taken ahead, which may come after this is gone.
    std::shared_ptr<Stripes> stripes_ = std::make_shared<Stripes>();
    std::shared_ptr<SharedBuckets> shared_;
    std::string name_;
};

}  // namespace server
