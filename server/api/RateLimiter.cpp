/*
 * Decides whether a key may make another call, and how many seconds it must wait if not. A call
 * first tries the lease held here, then the shared buckets, and falls back to a bucket in this
 * process when those give no answer. Leases and local buckets sit in stripes, each under its own
 * mutex, and no stripe stays locked while the shared buckets are asked. A lease that runs low is
 * topped up by an answer that may arrive on another thread.
 */
#include "server/api/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace server {

// A key hashes to the same stripe every time, so one mutex covers both its bucket and its lease.
RateLimiter::Stripe& RateLimiter::StripeOf(Stripes& stripes, std::string_view key) {
    return stripes[std::hash<std::string_view>{}(key) % stripes.size()];
}

RateLimiter::RateLimiter(RateLimit limit, std::function<std::int64_t()> clockMs,
                         std::shared_ptr<SharedBuckets> shared, std::string name)
    : limit_(limit),
      leaseCalls_(std::clamp<std::int64_t>(static_cast<std::int64_t>(limit.burst / 10), 1, kLeaseCalls)),
      clockMs_(std::move(clockMs)),
      shared_(std::move(shared)),
      name_(std::move(name)) {}

std::int64_t RateLimiter::Take(std::string_view key) { return Spend(key, true); }
std::int64_t RateLimiter::Wait(std::string_view key) { return Spend(key, false); }

void RateLimiter::Refill(Bucket& bucket, std::int64_t nowMs) const {
    // For example, 500 ms at 2 per second earns 1 token. The time was read before the stripe was
    // locked, so another thread may have stored a later one; the clamp keeps that from taking
    // tokens away.
    const double earned = static_cast<double>(std::max<std::int64_t>(0, nowMs - bucket.atMs)) / 1000.0 * limit_.perSecond;
    bucket.tokens = std::min(limit_.burst, bucket.tokens + earned);
    bucket.atMs = nowMs;
}

void RateLimiter::Sweep(Stripe& stripe, std::int64_t nowMs) {
    // At most every ten seconds, and only once the stripe holds a fair number of keys.
    if (stripe.buckets.size() < 1024 || nowMs - stripe.sweptAtMs < 10'000) return;
    stripe.sweptAtMs = nowMs;
    for (auto it = stripe.buckets.begin(); it != stripe.buckets.end();) {
        // Refilled first, so the test sees the tokens as of now. A full bucket equals the one a
        // new key gets, so erasing it changes no answer.
        Refill(it->second, nowMs);
        it = it->second.tokens >= limit_.burst ? stripe.buckets.erase(it) : std::next(it);
    }
}

std::int64_t RateLimiter::SpendShared(std::string_view key, bool take, std::int64_t nowMs, bool& answered) {
    Stripe& stripe = StripeOf(*stripes_, key);
    if (take) {
        bool ahead = false;
        {
            std::lock_guard lock(stripe.mutex);
            if (auto it = stripe.leases.find(key); it != stripe.leases.end()) {
                Lease& lease = it->second;
                if (lease.calls > 0 && nowMs < lease.untilMs) {
                    --lease.calls;
                    answered = true;
                    // With 10 calls taken at once, the first passes and 9 are leased; the seventh
                    // leased call leaves 2 and starts the top-up. The refilling mark keeps later
                    // calls from starting a second one.
                    ahead = lease.calls <= kRefillAt && !lease.refilling;
                    lease.refilling = lease.refilling || ahead;
                } else if (!lease.refilling) {
                    stripe.leases.erase(it);
                }
            }
        }
        // Called after the lock is released: the answer may run on this very thread, as the
        // default TakeAheadAsync does, and it locks the same stripe.
        if (ahead) TakeAhead(std::string(key), nowMs);
        if (answered) return 0;
    }
    const auto spent = shared_->Spend(name_ + " " + std::string(key), limit_, take, take ? leaseCalls_ : 1);
    // The 0 means nothing here: answered is still false, so Spend goes on to the local bucket.
    if (!spent) return 0;
    answered = true;
    // The count includes the present call, so only the rest is leased.
    if (spent->taken > 1) {
        std::lock_guard lock(stripe.mutex);
        if (stripe.leases.size() >= 4096) {
            for (auto it = stripe.leases.begin(); it != stripe.leases.end();)
                it = nowMs >= it->second.untilMs && !it->second.refilling ? stripe.leases.erase(it) : std::next(it);
        }
        // Calls taken ahead may have come in while this call waited: they are kept.
        stripe.leases[std::string(key)].Add(spent->taken - 1, nowMs);
    }
    return spent->wait;
}

void RateLimiter::TakeAhead(std::string key, std::int64_t nowMs) {
    // The answer holds the stripes weakly and captures no `this`, because the limiter may be
    // destroyed before it comes.
    std::weak_ptr<Stripes> stripes = stripes_;
    const std::string bucket = name_ + " " + key;
    shared_->TakeAheadAsync(bucket, limit_, leaseCalls_,
                        [stripes, key = std::move(key), nowMs](std::optional<SharedSpend> spent) {
                            auto all = stripes.lock();
                            if (!all) return;  // the limiter is gone
                            Stripe& stripe = StripeOf(*all, key);
                            std::lock_guard lock(stripe.mutex);
                            Lease& lease = stripe.leases[key];
                            // Cleared on failure too; otherwise this lease would never be topped
                            // up ahead again, nor erased.
                            lease.refilling = false;
                            // Nothing below half full: the client's next call past what it
                            // holds asks, and waits for, the answer itself.
                            if (!spent || spent->wait != 0 || spent->taken <= 0) return;
                            lease.Add(spent->taken, nowMs);
                        });
}

std::int64_t RateLimiter::Spend(std::string_view key, bool take) {
    if (!limit_.Limited()) return 0;
    const std::int64_t nowMs = clockMs_();
    if (shared_) {
        bool answered = false;
        const std::int64_t wait = SpendShared(key, take, nowMs, answered);
        if (answered) return wait;
    }
    Stripe& stripe = StripeOf(*stripes_, key);
    std::lock_guard lock(stripe.mutex);
    Sweep(stripe, nowMs);
    auto [it, fresh] = stripe.buckets.try_emplace(std::string(key));
    Bucket& bucket = it->second;
    // A new key starts with its whole burst.
    if (fresh) bucket = Bucket{limit_.burst, nowMs};
    Refill(bucket, nowMs);
    if (bucket.tokens >= 1.0) {
        if (take) bucket.tokens -= 1.0;
        return 0;
    }
    if (limit_.perSecond <= 0) return 24 * 3600;  // never refills: a day is as good as never
    // Rounded up so that a token is there when the wait ends: with 0.25 tokens at 0.5 per second,
    // 1.5 seconds becomes 2.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((1.0 - bucket.tokens) / limit_.perSecond)));
}

}  // namespace server
