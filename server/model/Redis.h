#pragma once
// Thin owners of a Redis connection (hiredis) and a small pool of them. Commands are sent
// as argument vectors, never as text built from input.
#include <hiredis/hiredis.h>

#include <condition_variable>
#include <cstdint>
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

// A blocking connection with its database selected; nullptr with `error` set.
redisContext* ConnectRedis(const RedisAddress& address, std::string& error);
// The command in Redis's wire form (RESP), as many can be sent in one write.
std::string FormatRedisCommand(const std::vector<std::string_view>& args);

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
