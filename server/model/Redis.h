#pragma once
// Thin owners of a Redis connection (hiredis), a small pool of them, and a pipeline that
// sends the commands of every thread waiting at once in one write. Commands are sent as
// argument vectors, never as text built from input.
#include <hiredis/hiredis.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct RedisAddress {
    std::string host = "127.0.0.1";
    int port = 6379;
    int database = 0;
};

// redis://HOST[:PORT][/DB]; nullopt for anything else.
std::optional<RedisAddress> ParseRedisUrl(std::string_view url);

using RedisReplyPtr = std::unique_ptr<redisReply, void (*)(void*)>;

class RedisConnection {
public:
    // nullptr with `error` set when Redis cannot be reached.
    static std::unique_ptr<RedisConnection> Connect(const RedisAddress& address, std::string& error);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    // The reply, or nullptr with `error` set when the connection failed (it is made again
    // on the next command).
    RedisReplyPtr Command(const std::vector<std::string_view>& args, std::string& error);
    // Runs `evalsha` ({"EVALSHA", digest, ...}); when Redis has forgotten the script (it
    // restarted) nothing ran, so `text` is loaded and the command sent again.
    RedisReplyPtr Script(std::string_view text, const std::vector<std::string_view>& evalsha, std::string& error);
    // Loads a Lua script; its digest, or nullopt with `error` set.
    std::optional<std::string> Load(std::string_view text, std::string& error);
    // Sends every command in one write and reads their replies in order; on a failure the
    // commands not answered get nullptr (none is sent again) and `error` says why.
    std::vector<RedisReplyPtr> Batch(const std::vector<const std::vector<std::string_view>*>& commands,
                                     std::string& error);

private:
    RedisConnection(RedisAddress address, redisContext* c) : address_(std::move(address)), c_(c) {}
    bool Reconnect(std::string& error);

    RedisAddress address_;
    redisContext* c_ = nullptr;
};

// Runs `evalsha` through `send`; when Redis has forgotten the script nothing ran, so
// `text` is loaded and the command sent again.
using RedisSend = std::function<RedisReplyPtr(const std::vector<std::string_view>&)>;
RedisReplyPtr RunRedisScript(const RedisSend& send, std::string_view text, const std::vector<std::string_view>& evalsha);
// Loads a Lua script through `send`; its digest, or nullopt with `error` set.
std::optional<std::string> LoadRedisScript(const RedisSend& send, std::string_view text, std::string& error);

// One connection shared by every worker of a process: a command that arrives while
// another thread is talking to Redis waits, and the next of the waiting threads sends all
// that queued meanwhile in one write and hands each its reply. Redis then reads and
// answers many commands a wake-up, which is what a busy Redis spends its time on.
class RedisPipeline {
public:
    static std::unique_ptr<RedisPipeline> Open(const RedisAddress& address, std::string& error);

    RedisReplyPtr Command(const std::vector<std::string_view>& args, std::string& error);
    RedisReplyPtr Script(std::string_view text, const std::vector<std::string_view>& evalsha, std::string& error);
    std::optional<std::string> Load(std::string_view text, std::string& error);

private:
    struct Waiting {
        const std::vector<std::string_view>* args = nullptr;
        RedisReplyPtr reply{nullptr, freeReplyObject};
        std::string error;
        bool done = false;
    };
    explicit RedisPipeline(std::unique_ptr<RedisConnection> connection) : connection_(std::move(connection)) {}

    std::unique_ptr<RedisConnection> connection_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<Waiting*> queue_;
    bool sending_ = false;
};

// A few pipelines taken in turn, so that their round trips overlap.
class RedisPipelines {
public:
    // nullptr with `error` set when Redis cannot be reached.
    static std::unique_ptr<RedisPipelines> Open(const RedisAddress& address, unsigned count, std::string& error);
    RedisPipeline& Next() { return *all_[next_.fetch_add(1, std::memory_order_relaxed) % all_.size()]; }

private:
    RedisPipelines() = default;
    std::vector<std::unique_ptr<RedisPipeline>> all_;
    std::atomic<std::size_t> next_{0};
};

class RedisPool {
public:
    static std::unique_ptr<RedisPool> Open(const RedisAddress& address, unsigned connections, std::string& error);

    template <class F>
    auto With(F&& use) {
        Lease lease(*this);
        return use(*lease.conn);
    }

private:
    struct Lease {
        explicit Lease(RedisPool& owner);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        RedisPool& owner;
        RedisConnection* conn;
    };
    RedisPool() = default;

    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<RedisConnection>> all_;
    std::vector<RedisConnection*> idle_;
};

}  // namespace server
