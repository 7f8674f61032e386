#include "server/model/RedisActivityShare.h"

#include <algorithm>
#include <charconv>

#include "server/Log.h"

namespace server {

std::unique_ptr<RedisActivityShare> RedisActivityShare::Open(const std::string& url, std::string& error,
                                                             std::string key) {
    const auto address = ParseRedisUrl(url);
    if (!address) {
        error = "the shared activity needs a redis://HOST:PORT URL";
        return nullptr;
    }
    // Reads come from friends lists and writes once a second: two connections are plenty.
    auto pool = RedisPool::Open(*address, 2, error);
    if (!pool) return nullptr;
    return std::unique_ptr<RedisActivityShare>(new RedisActivityShare(std::move(pool), std::move(key)));
}

void RedisActivityShare::Publish(const SeenTimes& seen, std::int64_t now) {
    if (seen.empty()) return;
    const std::string oldest = "(" + std::to_string(now - kKeptSeconds);
    std::string error;
    pool_->With([&](RedisConnection& c) {
        // In slices: one ZADD of thousands of players holds Redis for milliseconds, and
        // every room operation of every process waits behind it.
        std::vector<std::string> words;
        std::vector<std::string_view> argv;
        for (std::size_t start = 0; start < seen.size(); start += kPublishSlice) {
            const std::size_t end = std::min(seen.size(), start + kPublishSlice);
            words.clear();
            for (std::size_t i = start; i < end; ++i) {
                words.push_back(std::to_string(seen[i].second));
                words.push_back(std::to_string(seen[i].first));
            }
            argv.assign({"ZADD", key_, "GT"});
            argv.insert(argv.end(), words.begin(), words.end());
            auto added = c.Command(argv, error);
            if (added && added->type == REDIS_REPLY_ERROR) error.assign(added->str, added->len);
            if (!added || added->type == REDIS_REPLY_ERROR) return;
        }
        c.Command({"ZREMRANGEBYSCORE", key_, "-inf", oldest}, error);
    });
    // Only how recent is lost: a player still active is sent again within kShareEverySeconds.
    if (!error.empty()) Log::Warning("activity: Redis: {}", error);
}

std::optional<std::int64_t> RedisActivityShare::LastSeen(std::int64_t accountId) {
    const std::string id = std::to_string(accountId);
    std::string error;
    auto score = pool_->With([&](RedisConnection& c) { return c.Command({"ZSCORE", key_, id}, error); });
    if (!score || score->type != REDIS_REPLY_STRING) {
        if (!score || score->type == REDIS_REPLY_ERROR) Log::Warning("activity: Redis: {}", score ? score->str : error);
        return std::nullopt;
    }
    std::int64_t at = 0;
    const char* end = score->str + score->len;
    if (std::from_chars(score->str, end, at).ec != std::errc{}) return std::nullopt;
    return at;
}

}  // namespace server
