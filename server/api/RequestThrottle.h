#pragma once
// Rate limits on the game's endpoints: logins and account creation per client address,
// every other call per login token (per address for the few calls without one). A call
// over its limit is answered "too_many_requests" (HTTP 429) with Retry-After, before it
// does anything.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "server/api/RateLimiter.h"
#include "server/api/Request.h"

namespace server {

struct RateLimitOptions {
    // Both login endpoints, per client address: 60 at once, one a second after that.
    RateLimit login{60, 1.0};
    // Accounts created by logins, per client address: 30 at once, then 3 a minute.
    RateLimit signup{30, 3.0 / 60};
    // Every other call, per login token: 300 at once, then 5 a second.
    RateLimit request{300, 5.0};
    std::function<std::int64_t()> clockMs;  // a steady clock in milliseconds; empty: the system's
    // Where several server processes keep the buckets together; none: this process's memory.
    std::shared_ptr<SharedBuckets> shared;

    static RateLimitOptions Unlimited() { return {{}, {}, {}, {}, {}}; }
};

class RequestThrottle {
public:
    explicit RequestThrottle(const RateLimitOptions& options);

    // The refusal of a call that has to wait; nothing when it may go ahead (and has been
    // counted).
    std::optional<Reply> Admit(const Request& request, std::string_view client);
    // Counts what an admitted call did: an account it created.
    void Settle(const Request& request, std::string_view client, const Reply& reply);

private:
    RateLimiter login_, signup_, request_;
};

}  // namespace server
