/*
 * Keeps rate-limit buckets in Redis by running one Lua script for every spend, wait query and
 * top-up. Open connects and loads the script, and its digest then names it in each call. CallFor
 * prepares the arguments that both kinds of request share, and ReadSpend turns the reply into a
 * SharedSpend, or into nullopt on failure, which sends the limiter back to its own buckets.
 */
#include "server/api/RedisBuckets.h"

#include <cstdio>

#include "server/Log.h"
#include "server/crypto/Digest.h"

namespace server {
namespace {

// KEYS[1] the bucket; ARGV[1] burst, [2] refill per second, [3] '1' to spend, [4] most
// calls a spend takes while the bucket stays at least half full, [5] '1' when the calls
// are taken ahead: then none below half. Returns {0, calls taken} when the call may go
// ahead (taken ahead: 0 taken below half), else {the whole seconds to wait, 0}.
constexpr std::string_view kSpend = R"lua(
local burst, rate, take, most = tonumber(ARGV[1]), tonumber(ARGV[2]), ARGV[3] == '1', tonumber(ARGV[4])
local ahead = ARGV[5] == '1'
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local b = redis.call('HMGET', KEYS[1], 'tokens', 'at')
local tokens, at = tonumber(b[1]), tonumber(b[2])
if not tokens then tokens, at = burst, now end
tokens = math.min(burst, tokens + math.max(0, now - at) / 1000 * rate)
if tokens >= 1 then
  if not take then return {0, 0} end
  local n = math.max(1, math.min(most, math.floor(tokens - burst / 2)))
  if ahead and math.floor(tokens - burst / 2) < 1 then return {0, 0} end
  tokens = tokens - n
  redis.call('HSET', KEYS[1], 'tokens', tostring(tokens), 'at', now)
  local refill = 86400000
  if rate > 0 then refill = math.ceil((burst - tokens) / rate * 1000) end
  redis.call('PEXPIRE', KEYS[1], refill + 1000)
  return {0, n}
end
if rate <= 0 then return {86400, 0} end
return {math.max(1, math.ceil((1 - tokens) / rate)), 0}
)lua";

// 17 significant digits are enough for a double to survive the trip through text unchanged, so the
// script computes with the same burst and rate as this process.
std::string Decimal(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::optional<SharedSpend> ReadSpend(const redisReply* reply, std::string error) {
    // The script answers with exactly two integers, the wait and the calls taken. Anything else, a
    // null reply included, counts as buckets that could not be reached.
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2 ||
        reply->element[0]->type != REDIS_REPLY_INTEGER || reply->element[1]->type != REDIS_REPLY_INTEGER) {
        // Redis's own error text replaces whatever the connection reported, since it tells why the
        // script did not run.
        if (reply && reply->type == REDIS_REPLY_ERROR) error.assign(reply->str, reply->len);
        Log::Warning("rate limits: Redis: {}; this process limits on its own meanwhile", error.empty() ? "unexpected reply" : error);
        return std::nullopt;
    }
    return SharedSpend{reply->element[0]->integer, reply->element[1]->integer};
}

}  // namespace

std::unique_ptr<RedisBuckets> RedisBuckets::Open(const std::string& url, unsigned workers, std::string& error,
                                                 std::string prefix) {
    const auto address = ParseRedisUrl(url);
    if (!address) {
        error = "the shared rate limits need a redis://HOST:PORT URL";
        return nullptr;
    }
    auto pipelines = RedisPipelines::Open(*address, workers / 4, error);
    if (!pipelines) return nullptr;
    // Loading here yields the digest that EVALSHA needs, and makes a script that Redis rejects
    // fail at opening rather than at the first spend.
    auto sha = pipelines->Next().Load(kSpend, error);
    if (!sha) {
        error = "Redis refused the rate-limit script: " + error;
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<RedisBuckets>(new RedisBuckets(std::move(pipelines), std::move(prefix), std::move(*sha)));
}

RedisBuckets::RedisBuckets(std::unique_ptr<RedisPipelines> pipelines, std::string prefix, std::string sha)
    : pipelines_(std::move(pipelines)),
      prefix_(std::move(prefix)),
      sha_(std::move(sha)),
      load_(std::make_shared<const std::string>(FormatRedisCommand({"SCRIPT", "LOAD", kSpend}))) {}

RedisBuckets::Call RedisBuckets::CallFor(std::string_view key, const RateLimit& limit, bool take,
                                         std::int64_t most) const {
    // Hashing gives every bucket a key of the same length, whatever the name holds. The same name
    // must always give the same key, or processes would stop sharing the bucket.
    return Call{prefix_ + ToHex(Sha256(key)), Decimal(limit.burst), Decimal(limit.perSecond), std::to_string(most), take};
}

std::optional<SharedSpend> RedisBuckets::Spend(std::string_view key, const RateLimit& limit, bool take,
                                               std::int64_t most) {
    const Call c = CallFor(key, limit, take, most);
    std::string error;
    // After the digest come the number of keys, the key, and the arguments in ARGV order; the last
    // "0" marks a spend that is not ahead. With burst 100 and most 10, a full bucket gives 10
    // calls, one at 55 tokens gives 5, and one at 40 still gives the 1 being asked for.
    auto reply = pipelines_->Next().Script(
        kSpend, {"EVALSHA", sha_, "1", c.bucket, c.burst, c.rate, c.take ? "1" : "0", c.upTo, "0"}, error);
    return ReadSpend(reply.get(), error);
}

void RedisBuckets::TakeAheadAsync(std::string_view key, const RateLimit& limit, std::int64_t most, SpendDone done) {
    const Call c = CallFor(key, limit, true, most);
    // Here take and ahead are both "1", so a bucket at 40 of 100 answers {0, 0} and loses nothing.
    // The callback captures only done, not this object, and passes failures on as nullopt, so the
    // limiter can clear its refilling mark.
    pipelines_->Next().Send(
        {"EVALSHA", sha_, "1", c.bucket, c.burst, c.rate, "1", c.upTo, "1"},
        [done = std::move(done)](RedisReplyPtr reply, const std::string& error) { done(ReadSpend(reply.get(), error)); },
        load_);
}

}  // namespace server
