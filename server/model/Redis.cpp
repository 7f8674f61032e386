/*
 * Turns a URL into an address, opens blocking hiredis connections to it and lends them out through
 * a pool. A connection that fails is freed at once and left null, and the next command on it
 * connects again, so a broken one can go back to the pool as it is. The script helpers take a send
 * function rather than a connection, so the same load and retry logic serves other ways of
 * sending.
 */
#include "server/model/Redis.h"

#include <algorithm>
#include <charconv>

namespace server {
namespace {

constexpr timeval kConnectTimeout{2, 0};
constexpr timeval kCommandTimeout{5, 0};

bool Number(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be the number: "6379" passes, while "6379x", an empty text and a value
    // too large for int fail.
    return !text.empty() && ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

redisContext* ConnectRedis(const RedisAddress& a, std::string& error) {
    redisContext* c = redisConnectWithTimeout(a.host.c_str(), a.port, kConnectTimeout);
    // hiredis reports most failures in a context whose err is set; its message has to be copied
    // before the context is freed.
    if (c == nullptr || c->err) {
        error = c ? c->errstr : "out of memory";
        if (c) redisFree(c);
        return nullptr;
    }
    redisSetTimeout(c, kCommandTimeout);
    // A new connection starts on database 0, so SELECT is needed only for the others.
    if (a.database != 0) {
        const std::string db = std::to_string(a.database);
        const char* argv[] = {"SELECT", db.c_str()};
        auto* r = static_cast<redisReply*>(redisCommandArgv(c, 2, argv, nullptr));
        const bool ok = r && r->type != REDIS_REPLY_ERROR;
        // An error reply carries its own text; with no reply at all the reason is in the context.
        error = ok ? "" : (r ? r->str : c->errstr);
        if (r) freeReplyObject(r);
        if (!ok) {
            redisFree(c);
            return nullptr;
        }
    }
    return c;
}

std::string FormatRedisCommand(const std::vector<std::string_view>& args) {
    // A size estimate that spares reallocations: 16 bytes for the header and 16 for the marks and
    // length around each argument.
    std::size_t size = 16;
    for (auto a : args) size += a.size() + 16;
    std::string out;
    out.reserve(size);
    out += '*';
    out += std::to_string(args.size());
    out += "\r\n";
    // Each argument is preceded by its byte length, so it may hold spaces or line breaks: {"GET",
    // "k"} becomes *2\r\n$3\r\nGET\r\n$1\r\nk\r\n.
    for (auto a : args) {
        out += '$';
        out += std::to_string(a.size());
        out += "\r\n";
        out += a;
        out += "\r\n";
    }
    return out;
}

std::optional<RedisAddress> ParseRedisUrl(std::string_view url) {
    constexpr std::string_view kScheme = "redis://";
    if (url.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    url.remove_prefix(kScheme.size());
    RedisAddress a;
    if (const auto slash = url.find('/'); slash != std::string_view::npos) {
        if (slash + 1 < url.size() && !Number(url.substr(slash + 1), a.database)) return std::nullopt;
        url = url.substr(0, slash);
    }
    if (const auto colon = url.rfind(':'); colon != std::string_view::npos) {
        if (!Number(url.substr(colon + 1), a.port) || a.port <= 0 || a.port > 65535) return std::nullopt;
        url = url.substr(0, colon);
    }
    if (!url.empty()) a.host = std::string(url);
    return a;
}

std::unique_ptr<RedisConnection> RedisConnection::Connect(const RedisAddress& address, std::string& error) {
    redisContext* c = ConnectRedis(address, error);
    if (!c) return nullptr;
    return std::unique_ptr<RedisConnection>(new RedisConnection(address, c));
}

RedisConnection::~RedisConnection() {
    if (c_) redisFree(c_);
}

bool RedisConnection::Reconnect(std::string& error) {
    if (c_) redisFree(c_);
    c_ = ConnectRedis(address_, error);
    return c_ != nullptr;
}

RedisReplyPtr RedisConnection::Command(const std::vector<std::string_view>& args, std::string& error) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (auto a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    // Never sent twice: Redis may have run a command whose reply was lost, and running
    // a room call again would queue its event twice. A broken connection is made again
    // for the next command.
    if (!c_ && !Reconnect(error)) return RedisReplyPtr(nullptr, freeReplyObject);
    // The explicit lengths let arguments hold zero bytes and come from views that are not
    // terminated.
    void* raw = redisCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), lengths.data());
    // An error reply from Redis is still a reply and is returned as one; null means that the
    // connection itself failed.
    if (raw) return RedisReplyPtr(static_cast<redisReply*>(raw), freeReplyObject);
    error = c_->errstr;
    redisFree(c_);
    c_ = nullptr;
    return RedisReplyPtr(nullptr, freeReplyObject);
}

RedisReplyPtr RedisConnection::Script(std::string_view text, const std::vector<std::string_view>& evalsha,
                                      std::string& error) {
    return RunRedisScript([&](const std::vector<std::string_view>& args) { return Command(args, error); }, text, evalsha);
}

RedisReplyPtr RunRedisScript(const RedisSend& send, std::string_view text, const std::vector<std::string_view>& evalsha) {
    auto r = send(evalsha);
    // One retry only: the reply to SCRIPT LOAD is dropped, and if loading failed the second
    // EVALSHA reports it.
    if (r && r->type == REDIS_REPLY_ERROR && std::string_view(r->str, r->len).substr(0, 8) == "NOSCRIPT") {
        send({"SCRIPT", "LOAD", text});
        r = send(evalsha);
    }
    return r;
}

std::optional<std::string> RedisConnection::Load(std::string_view text, std::string& error) {
    return LoadRedisScript([&](const std::vector<std::string_view>& args) { return Command(args, error); }, text, error);
}

std::optional<std::string> LoadRedisScript(const RedisSend& send, std::string_view text, std::string& error) {
    auto loaded = send({"SCRIPT", "LOAD", text});
    if (loaded && loaded->type == REDIS_REPLY_STRING) return std::string(loaded->str, loaded->len);
    // Without a reply, the reason is left to whatever send recorded.
    if (loaded) error.assign(loaded->str, loaded->len);
    return std::nullopt;
}

RedisPool::Lease::Lease(RedisPool& o) : owner(o) {
    std::unique_lock lock(owner.mutex_);
    // Blocks without a time limit until a connection is returned, so a nested With on a pool of
    // one would wait for itself.
    owner.free_.wait(lock, [&] { return !owner.idle_.empty(); });
    conn = owner.idle_.back();
    owner.idle_.pop_back();
}

RedisPool::Lease::~Lease() {
    {
        std::lock_guard lock(owner.mutex_);
        owner.idle_.push_back(conn);
    }
    // Notified after unlocking, so the woken thread does not run straight into a held mutex.
    owner.free_.notify_one();
}

std::unique_ptr<RedisPool> RedisPool::Open(const RedisAddress& address, unsigned connections, std::string& error) {
    std::unique_ptr<RedisPool> pool(new RedisPool());
    // At least one connection, since a lease on an empty pool would never end.
    for (unsigned i = 0; i < std::max(1u, connections); ++i) {
        auto c = RedisConnection::Connect(address, error);
        if (!c) return nullptr;
        // idle_ borrows the pointer that all_ owns, so it is read before the move empties c.
        pool->idle_.push_back(c.get());
        pool->all_.push_back(std::move(c));
    }
    return pool;
}

}  // namespace server
