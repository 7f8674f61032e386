#pragma once
// The activity share in the Redis server the rooms use: one sorted set of account ids
// scored by the last time any process saw them (ZADD GT keeps the latest, Redis 6.2 and
// later). Times older than a month are dropped: a friend away that long shows the time
// of the last login instead.
#include <memory>
#include <string>

#include "server/model/ActivityTracker.h"
#include "server/model/Redis.h"

namespace server {

class RedisActivityShare final : public ActivityShare {
public:
    static constexpr std::int64_t kKeptSeconds = 30LL * 24 * 3600;
    // Players a ZADD carries at most.
    static constexpr std::size_t kPublishSlice = 200;

    // nullptr with `error` set when Redis cannot be reached.
    static std::unique_ptr<RedisActivityShare> Open(const std::string& url, std::string& error,
                                                    std::string key = "qilaa:activity");

    void Publish(const SeenTimes& seen, std::int64_t now) override;
    std::optional<std::int64_t> LastSeen(std::int64_t accountId) override;

private:
    RedisActivityShare(std::unique_ptr<RedisPool> pool, std::string key) : pool_(std::move(pool)), key_(std::move(key)) {}

    std::unique_ptr<RedisPool> pool_;
    std::string key_;
};

}  // namespace server
