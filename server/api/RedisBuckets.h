#pragma once
// Rate-limit buckets in the Redis server the rooms use, shared by every server process
// of the game: each spend is one Lua script that refills and spends the bucket by
// Redis's clock, so two processes spending at once see each other. Keys are digests of
// the bucket's name (which may hold a login token): no token is kept in Redis. A bucket
// expires once it would be full again, so memory follows the callers of the last moments.
#include <memory>
#include <string>

#include "server/api/RateLimiter.h"
#include "server/model/RedisPipeline.h"

namespace server {

class RedisBuckets final : public SharedBuckets {
public:
    // nullptr with `error` set when Redis cannot be reached. `workers`: the server's.
    static std::unique_ptr<RedisBuckets> Open(const std::string& url, unsigned workers, std::string& error,
                                              std::string prefix = "qilaa:limit:");

    std::optional<SharedSpend> Spend(std::string_view key, const RateLimit& limit, bool take,
                                     std::int64_t most) override;
    void TakeAheadAsync(std::string_view key, const RateLimit& limit, std::int64_t most, SpendDone done) override;

private:
    RedisBuckets(std::unique_ptr<RedisPipelines> pipelines, std::string prefix, std::string sha);
    // The script's call for one spend.
    struct Call {
        std::string bucket, burst, rate, upTo;
        bool take = false;
    };
    Call CallFor(std::string_view key, const RateLimit& limit, bool take, std::int64_t most) const;

    std::unique_ptr<RedisPipelines> pipelines_;
    std::string prefix_;
    std::string sha_;
    std::shared_ptr<const std::string> load_;  // loads the script again into a Redis that lost it
};

}  // namespace server
