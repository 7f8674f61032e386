/*
 * Send puts a formatted command in incoming_ and wakes the thread through an eventfd; Take moves
 * it to out_ and sent_, Flush writes the bytes, and Read hands each parsed reply to Answer, which
 * pairs it with the oldest entry of sent_. Redis answers in order, so sent_ must hold exactly one
 * entry for each command in out_, in the same order. Any failure goes through Drop, which fails
 * everything sent and leaves the next Take to connect again. The mutex covers only the hand-over
 * fields, and completions run without it, so they may call Send themselves.
 */
#include "server/model/RedisPipeline.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "server/Await.h"
#include "server/Log.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// Redis lost the script or function the command calls: nothing ran.
bool IsMissingCode(const redisReply* r) {
    if (!r || r->type != REDIS_REPLY_ERROR) return false;
    const std::string_view text(r->str, r->len);
    // NOSCRIPT answers an EVALSHA with an unknown digest, the other text a call to an unknown
    // function.
    return text.substr(0, 8) == "NOSCRIPT" || text.substr(0, 22) == "ERR Function not found";
}

// A completion that throws must not end the pipeline's thread (and every reply after it).
void Finish(const RedisDone& done, RedisReplyPtr reply, const std::string& error) {
    try {
        done(std::move(reply), error);
    } catch (const std::exception& e) {
        Log::Error("Redis: a reply's completion failed: {}", e.what());
    } catch (...) {
        Log::Error("Redis: a reply's completion failed");
    }
}

}  // namespace

std::unique_ptr<RedisPipeline> RedisPipeline::Open(const RedisAddress& address, std::string& error) {
    // Connected here, so that a Redis that cannot be reached is said at start.
    redisContext* c = ConnectRedis(address, error);
    if (!c) return nullptr;
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error = std::string("no eventfd: ") + std::strerror(errno);
        // No pipeline owns the context yet, so it is freed by hand.
        redisFree(c);
        return nullptr;
    }
    std::unique_ptr<RedisPipeline> p(new RedisPipeline(address));
    p->wake_ = wake;
    p->c_ = c;
    // Switched only now, because ConnectRedis may run SELECT with blocking calls.
    fcntl(c->fd, F_SETFL, fcntl(c->fd, F_GETFL) | O_NONBLOCK);
    // Started last: Run uses wake_ and c_ without a lock, so both must be set before.
    p->thread_ = std::thread([raw = p.get()] { raw->Run(); });
    return p;
}

RedisPipeline::~RedisPipeline() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    const std::uint64_t one = 1;
    if (write(wake_, &one, sizeof one) < 0) Log::Warning("Redis: cannot wake the pipeline: {}", std::strerror(errno));
    // The thread fails what is left and frees the connection before it ends; wake_ is closed only
    // afterwards because the thread polls it.
    if (thread_.joinable()) thread_.join();
    close(wake_);
}

void RedisPipeline::Send(const std::vector<std::string_view>& args, RedisDone done,
                         std::shared_ptr<const std::string> restore) {
    // Formatting copies the arguments, so their views need to live only during this call, and it
    // keeps that work outside the lock.
    Queued q{FormatRedisCommand(args), std::move(done), std::move(restore)};
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        if (closing_) {
            // The completion may call Send again, which would deadlock on a mutex still held here.
            lock.unlock();
            Finish(q.done, RedisReplyPtr(nullptr, freeReplyObject), "the Redis pipeline is closing");
            return;
        }
        incoming_.push_back(std::move(q));
        wake = !woken_;
        woken_ = true;
    }
    // One wake-up for everything handed in before the thread takes it.
    const std::uint64_t one = 1;
    if (wake && write(wake_, &one, sizeof one) < 0)
        Log::Warning("Redis: cannot wake the pipeline: {}", std::strerror(errno));
}

void RedisPipeline::Run() {
    lastProgress_ = Clock::now();
    for (;;) {
        // A negative descriptor is ignored by poll, and revents starts at zero, so the checks
        // below stay false without a connection.
        pollfd fds[2] = {{wake_, POLLIN, 0}, {-1, 0, 0}};
        // POLLOUT is asked for only while bytes are left; an idle socket is nearly always writable
        // and would make the loop spin.
        if (c_) fds[1] = {c_->fd, static_cast<short>(POLLIN | (written_ < out_.size() ? POLLOUT : 0)), 0};
        // Wakes at least every 250 ms, so the answer limit below is checked even when nothing
        // arrives.
        const int ready = poll(fds, c_ ? 2 : 1, 250);
        if (ready < 0 && errno != EINTR) {
            Log::Error("Redis: poll: {}", std::strerror(errno));
            Drop("the pipeline cannot wait for Redis");
        }
        if (fds[0].revents & POLLIN) {
            // The read resets the eventfd's counter and must come before Take: a Send that follows
            // the swap writes again, and a later read would swallow that wake-up.
            std::uint64_t count = 0;
            if (read(wake_, &count, sizeof count) < 0 && errno != EAGAIN)
                Log::Warning("Redis: cannot read the pipeline's wake-up: {}", std::strerror(errno));
            {
                std::lock_guard lock(mutex_);
                if (closing_) break;
            }
            Take();
        }
        // c_ is tested again each time because Take, Read and Flush can each drop the connection.
        if (c_ && (fds[1].revents & (POLLIN | POLLERR | POLLHUP))) Read();
        if (c_ && (fds[1].revents & POLLOUT)) Flush();
        // A Redis that stopped answering: what it was sent fails rather than waits forever.
        if (!sent_.empty() && Clock::now() - lastProgress_ > kAnswerWithin) Drop("Redis did not answer in time");
    }
    // closing_ is already set, so a Send from these completions fails at once and nothing new
    // joins incoming_.
    Drop("the Redis pipeline is closing");
    std::vector<Queued> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(incoming_);
    }
    for (auto& q : left) Finish(q.done, RedisReplyPtr(nullptr, freeReplyObject), "the Redis pipeline is closing");
}

void RedisPipeline::Take() {
    std::vector<Queued> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(incoming_);
        // Cleared under the same lock as the swap, so the next Send knows it has to wake the
        // thread again.
        woken_ = false;
    }
    if (batch.empty()) return;
    if (!c_) {
        std::string error;
        // This connect blocks the thread; if it fails, the whole batch fails with it rather than
        // waiting for another try.
        c_ = ConnectRedis(address_, error);
        if (!c_) {
            Log::Error("Redis: cannot connect to {}:{}: {}", address_.host, address_.port, error);
            for (auto& q : batch) Finish(q.done, RedisReplyPtr(nullptr, freeReplyObject), error);
            return;
        }
        fcntl(c_->fd, F_SETFL, fcntl(c_->fd, F_GETFL) | O_NONBLOCK);
    }
    // After an idle hour the old time would fail the new commands at once. While replies are still
    // due it stays, so steady sending cannot put off the limit.
    if (sent_.empty()) lastProgress_ = Clock::now();
    for (auto& q : batch) {
        out_ += q.command;
        // The command text stays with the entry, since Answer may have to send it once more.
        sent_.push_back(std::move(q));
    }
    Flush();
}

void RedisPipeline::Flush() {
    while (c_ && written_ < out_.size()) {
        const ssize_t n = write(c_->fd, out_.data() + written_, out_.size() - written_);
        if (n > 0) {
            // A short write moves only the mark; out_ is cleared once all of it has gone, and
            // commands added meanwhile follow at its end.
            written_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;  // the rest when the socket takes more
        Drop(std::string("cannot write to Redis: ") + std::strerror(errno));
        return;
    }
    out_.clear();
    written_ = 0;
}

void RedisPipeline::Read() {
    char buffer[64 * 1024];
    const ssize_t n = read(c_->fd, buffer, sizeof buffer);
    // Nothing is lost by returning: poll reports the socket again while data waits.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        Drop(n == 0 ? "Redis closed the connection" : std::string("cannot read from Redis: ") + std::strerror(errno));
        return;
    }
    if (redisReaderFeed(c_->reader, buffer, static_cast<std::size_t>(n)) != REDIS_OK) {
        Drop("Redis's reply cannot be read");
        return;
    }
    for (;;) {
        void* raw = nullptr;
        if (redisReaderGetReply(c_->reader, &raw) != REDIS_OK) {
            Drop("Redis's reply cannot be read");
            return;
        }
        // Null means that the rest is an incomplete reply, which the reader keeps until more bytes
        // are fed. A nil from Redis is a reply object, not null.
        if (!raw) return;
        Answer(static_cast<redisReply*>(raw));
        // Answer can drop the connection, and the reader is freed with it.
        if (!c_) return;
    }
}

void RedisPipeline::Answer(redisReply* raw) {
    RedisReplyPtr reply(raw, freeReplyObject);
    if (sent_.empty()) {
        Drop("Redis answered a command nobody sent");
        return;
    }
    Queued q = std::move(sent_.front());
    sent_.pop_front();
    lastProgress_ = Clock::now();
    if (q.restore && IsMissingCode(reply.get())) {
        // Nothing ran: the code goes first on this connection, then the command again.
        Log::Warning("Redis had lost the rooms' scripts (did it restart?): loading them again");
        // restore must hold exactly one command, because one entry is queued for its reply. With A
        // and B sent and A's script missing, sent_ becomes B, load, A, so A completes after B.
        out_ += *q.restore;
        sent_.push_back(Queued{std::string(), [](RedisReplyPtr loaded, const std::string& error) {
                                   if (!loaded || loaded->type == REDIS_REPLY_ERROR)
                                       Log::Error("Redis refused the rooms' scripts: {}",
                                                  loaded ? std::string(loaded->str, loaded->len) : error);
                               },
                               nullptr});
        // Without restore, a second missing-code reply goes to the completion instead of looping.
        q.restore.reset();
        out_ += q.command;
        sent_.push_back(std::move(q));
        Flush();
        return;
    }
    Finish(q.done, std::move(reply), "");
}

void RedisPipeline::Drop(const std::string& error) {
    if (c_) {
        redisFree(c_);
        c_ = nullptr;
    }
    out_.clear();
    written_ = 0;
    // A broken connection is made again for the next command.
    std::deque<Queued> failed;
    // The queue is emptied and the connection state reset before any completion runs, so none of
    // them sees a half-ended connection.
    failed.swap(sent_);
    if (!failed.empty()) Log::Error("Redis: {}", error);
    for (auto& q : failed) Finish(q.done, RedisReplyPtr(nullptr, freeReplyObject), error);
}

RedisReplyPtr RedisPipeline::Command(const std::vector<std::string_view>& args, std::string& error) {
    if (std::this_thread::get_id() == thread_.get_id()) {
        // A completion waiting for its own pipeline would wait forever.
        error = "a Redis completion waited for its own pipeline";
        Log::Error("Redis: {}", error);
        return RedisReplyPtr(nullptr, freeReplyObject);
    }
    using Answer = std::pair<RedisReplyPtr, std::string>;
    auto [reply, failure] = Await<Answer>([&](std::function<void(Answer)> done) {
        Send(args, [done = std::move(done)](RedisReplyPtr r, const std::string& e) { done({std::move(r), e}); });
    });
    if (!reply) error = failure.empty() ? "no reply" : failure;
    // A structured binding is not moved implicitly on return, and the reply cannot be copied.
    return std::move(reply);
}

RedisReplyPtr RedisPipeline::Script(std::string_view text, const std::vector<std::string_view>& evalsha,
                                    std::string& error) {
    // Command sends without restore, so a NOSCRIPT reply comes back here and RunRedisScript loads
    // the text itself, one round trip at a time.
    return RunRedisScript([&](const std::vector<std::string_view>& args) { return Command(args, error); }, text, evalsha);
}

std::optional<std::string> RedisPipeline::Load(std::string_view text, std::string& error) {
    return LoadRedisScript([&](const std::vector<std::string_view>& args) { return Command(args, error); }, text, error);
}

std::unique_ptr<RedisPipelines> RedisPipelines::Open(const RedisAddress& address, unsigned count,
                                                     std::string& error) {
    std::unique_ptr<RedisPipelines> out(new RedisPipelines());
    // At least one, because Next divides by the number of pipelines.
    for (unsigned i = 0; i < std::max(1u, count); ++i) {
        auto pipeline = RedisPipeline::Open(address, error);
        if (!pipeline) return nullptr;
        out->all_.push_back(std::move(pipeline));
    }
    return out;
}

}  // namespace server
