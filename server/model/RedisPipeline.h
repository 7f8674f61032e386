#pragma once
// One connection to Redis driven by a thread of its own. Any thread hands it a command
// with a completion and goes on; the thread writes every command queued meanwhile in one
// write, reads the replies as they come and runs each completion, in order, once Redis
// answered (or once the connection failed). So no worker sleeps on a round trip, and
// Redis reads and answers many commands a wake-up, which is what a busy Redis spends its
// time on.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/model/Redis.h"

namespace server {

// A command's reply, or nullptr with the reason when Redis could not be asked or did not
// answer in time. Runs on the pipeline's thread: it must not wait for this pipeline.
using RedisDone = std::function<void(RedisReplyPtr reply, const std::string& error)>;

class RedisPipeline {
public:
    static constexpr std::chrono::seconds kAnswerWithin{5};

    // nullptr with `error` set when Redis cannot be reached.
    static std::unique_ptr<RedisPipeline> Open(const RedisAddress& address, std::string& error);
    // Whatever is still waiting is answered with a failure.
    ~RedisPipeline();
    RedisPipeline(const RedisPipeline&) = delete;
    RedisPipeline& operator=(const RedisPipeline&) = delete;

    // Queues the command. It is never sent twice, but for one case: when Redis answers
    // that the script or function it calls is missing (Redis restarted), nothing ran, so
    // `restore` (a command in wire form that loads it, FormatRedisCommand) goes first and
    // the command once more. Otherwise Redis may have run a command whose reply was lost,
    // and running a room call again would queue its event twice.
    void Send(const std::vector<std::string_view>& args, RedisDone done,
              std::shared_ptr<const std::string> restore = nullptr);

    // The same, waiting for the reply (never to be called from a completion).
    RedisReplyPtr Command(const std::vector<std::string_view>& args, std::string& error);
    RedisReplyPtr Script(std::string_view text, const std::vector<std::string_view>& evalsha, std::string& error);
    std::optional<std::string> Load(std::string_view text, std::string& error);

private:
    struct Queued {
        std::string command;  // in Redis's wire form
        RedisDone done;
        std::shared_ptr<const std::string> restore;
    };
    explicit RedisPipeline(RedisAddress address) : address_(std::move(address)) {}

    void Run();
    // Moves what was handed in to the connection's output, connecting first if need be.
    void Take();
    void Flush();
    void Read();
    void Answer(redisReply* reply);
    // Ends the connection; every command sent on it fails with `error`.
    void Drop(const std::string& error);

    RedisAddress address_;
    int wake_ = -1;  // an eventfd: something was handed in, or the pipeline is closing
    std::mutex mutex_;
    std::vector<Queued> incoming_;
    bool woken_ = false;
    bool closing_ = false;
    // Only the pipeline's thread touches these.
    redisContext* c_ = nullptr;
    std::string out_;
    std::size_t written_ = 0;
    std::deque<Queued> sent_;  // awaiting their replies, oldest first
    std::chrono::steady_clock::time_point lastProgress_;
    std::thread thread_;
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

}  // namespace server
