#include "server/http/HttpListener.h"

#include <utility>  // asio 1.74 awaitable.hpp uses std::exchange without including it

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <exception>
#include <condition_variable>
#include <list>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/Log.h"
#include "server/api/Api.h"
#include "server/api/Replies.h"
#include "server/http/RequestHead.h"
#include "server/http/ThrottledWarning.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kUseAwaitable = asio::use_awaitable;
// After a failed accept (out of file descriptors, say) the loop pauses, longer each time.
constexpr std::chrono::milliseconds kFirstAcceptPause{10};
constexpr std::chrono::milliseconds kLongestAcceptPause{1000};
constexpr std::chrono::seconds kWarningInterval{10};

http::response<http::string_body> MakeResponse(Reply reply, unsigned version, bool keepAlive) {
    http::response<http::string_body> res{static_cast<http::status>(reply.status), version};
    res.set(http::field::server, "qilaa-server");
    res.set(http::field::content_type, reply.contentType.empty() ? beast::string_view("application/json; charset=utf-8")
                                                                 : beast::string_view(reply.contentType));
    if (reply.retryAfterSeconds > 0) res.set(http::field::retry_after, std::to_string(reply.retryAfterSeconds));
    res.keep_alive(keepAlive);
    res.body() = std::move(reply.body);
    res.prepare_payload();
    return res;
}


// One open connection. Only its event loop's thread touches it.
struct Connection {
    Connection(tcp::socket s, std::string a, bool p) : socket(std::move(s)), address(std::move(a)), viaProxy(p) {}
    tcp::socket socket;
    std::string address;  // the peer's, read once at accept
    bool viaProxy;        // the peer is a trusted proxy: each request names its client
    // The sweep closes the socket once this has passed.
    Clock::time_point deadline = Clock::time_point::max();
    bool busy = false;  // a request has been read and its reply is not written yet
    void AllowFor(std::chrono::milliseconds time) { deadline = Clock::now() + time; }
};

// Whether a loop still runs, for replies finished on a storage thread: they are posted to
// the loop only while it does, and Stop waits for those still out.
struct LoopGate {
    std::mutex mutex;
    std::condition_variable settled;
    asio::io_context* loop = nullptr;  // null once the loop has stopped
    std::size_t awaited = 0;           // replies handed to storage and not back yet
};

// The replies of one connection on their way from the handler to its coroutine, one at
// a time. A reply finished on a storage thread is left here and the coroutine, waiting on
// its timer, is woken on its own loop. Holds no asio object: a wake-up posted to a loop
// that is being destroyed is dropped harmlessly.
struct PendingReply {
    std::mutex mutex;
    std::optional<Reply> reply;
    asio::steady_timer* wake = nullptr;  // set while the coroutine waits for the reply
};

// Answers a request that cannot be read to the end, then reads and drops what the peer
// still sends for a moment, so that closing does not reset the connection before the
// peer has read the answer.
asio::awaitable<void> RefuseAndClose(Connection& c, Reply reply) {
    beast::error_code ec;
    auto res = MakeResponse(std::move(reply), 11, false);
    c.AllowFor(std::chrono::seconds(5));
    co_await http::async_write(c.socket, res, asio::redirect_error(kUseAwaitable, ec));
    if (ec) co_return;
    c.socket.shutdown(tcp::socket::shutdown_send, ec);
    char sink[16 * 1024];
    std::size_t drained = 0;
    c.AllowFor(std::chrono::seconds(2));
    while (!ec && drained < 4 * 1024 * 1024) {
        drained += co_await c.socket.async_read_some(asio::buffer(sink), asio::redirect_error(kUseAwaitable, ec));
    }
}

// The reply of a request: at once when the handler answered on this thread, else once its
// storage work is done, the loop serving other connections meanwhile.
asio::awaitable<Reply> Answer(Api& api, const std::shared_ptr<LoopGate>& gate,
                              const std::shared_ptr<PendingReply>& pending, std::string_view method,
                              std::string_view target, std::string_view body, const std::string& client) {
    api.HandleHttpAsync(method, target, body, client, [pending, gate](Reply reply) {
        std::unique_lock lock(pending->mutex);
        pending->reply = std::move(reply);
        if (!pending->wake) return;  // answered before the coroutine began to wait
        lock.unlock();
        std::lock_guard gateLock(gate->mutex);
        if (gate->loop)
            asio::post(*gate->loop, [pending] {
                std::lock_guard inner(pending->mutex);
                if (pending->wake) pending->wake->cancel();
            });
        if (--gate->awaited == 0) gate->settled.notify_all();
    });
    auto take = [&]() -> std::optional<Reply> {
        if (!pending->reply) return std::nullopt;
        std::optional<Reply> reply = std::move(pending->reply);
        pending->reply.reset();
        return reply;
    };
    {
        // Most handlers answer at once, without a timer to wait on.
        std::lock_guard lock(pending->mutex);
        if (auto reply = take()) co_return std::move(*reply);
    }
    asio::steady_timer wake(co_await asio::this_coro::executor, Clock::time_point::max());
    {
        std::lock_guard lock(pending->mutex);
        if (auto reply = take()) co_return std::move(*reply);
        pending->wake = &wake;
        std::lock_guard gateLock(gate->mutex);
        ++gate->awaited;
    }
    beast::error_code ec;
    co_await wake.async_wait(asio::redirect_error(kUseAwaitable, ec));
    std::lock_guard lock(pending->mutex);
    pending->wake = nullptr;
    co_return std::move(*take());
}

// The address a request's rate limits are counted by: the peer's, or the client a
// trusted proxy forwarded it for.
std::string ForwardedClient(const Connection& c, const http::request<http::string_body>& req,
                            const TrustedProxies& proxies) {
    std::string forwardedFor;
    const auto [first, last] = req.equal_range("X-Forwarded-For");
    for (auto line = first; line != last; ++line) {
        if (!forwardedFor.empty()) forwardedFor += ',';
        forwardedFor.append(line->value().data(), line->value().size());
    }
    return proxies.ClientAddress(c.address, forwardedFor);
}

asio::awaitable<void> RunSession(Connection& c, Api& api, const ListenerOptions& options,
                                 const std::atomic<bool>& draining, const std::shared_ptr<LoopGate>& gate) {
    const auto timeout = options.timeout;
    auto pending = std::make_shared<PendingReply>();
    beast::flat_buffer buffer;
    beast::error_code ec;
    for (;;) {
        http::request_parser<http::string_body> parser;
        parser.body_limit(api.LargestBodyLimit());
        c.AllowFor(timeout);
        // The header first: the target decides how large a body may be.
        co_await http::async_read_header(c.socket, buffer, parser, asio::redirect_error(kUseAwaitable, ec));
        std::size_t limit = kMaxBodyBytes;
        if (!ec) {
            if (auto refusal = CheckRequestHead(parser, api, limit)) {
                co_await RefuseAndClose(c, std::move(*refusal));
                co_return;
            }
            co_await http::async_read(c.socket, buffer, parser, asio::redirect_error(kUseAwaitable, ec));
        }
        if (!c.socket.is_open()) co_return;  // swept: too slow
        if (ec == http::error::body_limit) {
            co_await RefuseAndClose(c, BodyTooLarge(limit));
            co_return;
        }
        if (ec == http::error::end_of_stream || ec == asio::error::operation_aborted ||
            ec == asio::error::connection_reset || ec == asio::error::eof) {
            break;
        }
        if (ec) {
            co_await RefuseAndClose(c, Failure(errors::kWrong, "", "malformed HTTP request", 400));
            co_return;
        }
        auto& req = parser.get();
        c.busy = true;
        const std::string_view target(req.target().data(), req.target().size());
        Reply reply;
        if (options.operatorService) {
            reply = options.operatorService(target);
        } else {
            // The sweep leaves a connection alone while its reply is being made.
            c.deadline = Clock::time_point::max();
            const std::string forwarded = c.viaProxy ? ForwardedClient(c, req, options.trustedProxies) : std::string();
            reply = co_await Answer(api, gate, pending,
                                    std::string_view(req.method_string().data(), req.method_string().size()), target,
                                    req.body(), c.viaProxy ? forwarded : c.address);
        }
        // While the server drains, each answer is the connection's last.
        auto res = MakeResponse(std::move(reply), req.version(), req.keep_alive() && !draining.load());
        c.AllowFor(timeout);
        co_await http::async_write(c.socket, res, asio::redirect_error(kUseAwaitable, ec));
        c.busy = false;
        if (ec || !res.keep_alive()) break;
    }
    if (c.socket.is_open()) c.socket.shutdown(tcp::socket::shutdown_send, ec);
}

std::size_t DefaultConnectionLimit() {
    // What the database, the logs and the listener itself hold besides connections.
    constexpr rlim_t kReserve = 128;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1'000'000;
    return static_cast<std::size_t>(std::max<rlim_t>(16, limit.rlim_cur > kReserve ? limit.rlim_cur - kReserve : 16));
}

}  // namespace

// One event loop and the connections it serves.
struct Worker {
    std::list<Connection> connections;  // outlives the io_context, whose frames leave it
    asio::io_context ioc{1};
    std::shared_ptr<LoopGate> gate = std::make_shared<LoopGate>();
    std::thread thread;
};

struct HttpListener::Impl {
    ListenerOptions options;
    Api* api = nullptr;
    std::uint16_t port = 0;

    std::atomic<std::size_t> open{0};
    std::atomic<bool> draining{false};
    std::mutex addressMutex;
    std::unordered_map<std::string, std::size_t> openByAddress;

    std::vector<std::unique_ptr<Worker>> workers;
    std::unique_ptr<tcp::acceptor> acceptor;  // on the first worker's loop

    // Counts the connection in; false when a limit says no. A trusted proxy's connections
    // carry many clients and count only in all.
    bool Admit(const std::string& address, bool viaProxy) {
        if (open.load() >= options.maxConnections) return false;
        if (options.maxConnectionsPerAddress > 0 && !viaProxy) {
            std::lock_guard lock(addressMutex);
            auto& count = openByAddress[address];
            if (count >= options.maxConnectionsPerAddress) return false;
            ++count;
        }
        ++open;
        return true;
    }

    void Release(const std::string& address, bool viaProxy) {
        --open;
        if (options.maxConnectionsPerAddress == 0 || viaProxy) return;
        std::lock_guard lock(addressMutex);
        auto it = openByAddress.find(address);
        if (it != openByAddress.end() && --it->second == 0) openByAddress.erase(it);
    }

    asio::awaitable<void> Serve(Worker& worker, tcp::socket socket, std::string address, bool viaProxy) {
        worker.connections.emplace_front(std::move(socket), address, viaProxy);
        // Runs also when the loop is destroyed with this coroutine still waiting.
        struct Leave {
            Impl& impl;
            Worker& worker;
            std::list<Connection>::iterator it;
            std::string address;
            ~Leave() {
                impl.Release(address, it->viaProxy);
                worker.connections.erase(it);
            }
        } leave{*this, worker, worker.connections.begin(), std::move(address)};
        try {
            co_await RunSession(*leave.it, *api, options, draining, worker.gate);
        } catch (const std::exception& e) {
            Log::Error("connection ended by an error: {}", e.what());
        }
    }

    asio::awaitable<void> Sweep(Worker& worker) {
        const auto every = std::clamp<std::chrono::milliseconds>(options.timeout / 4, std::chrono::milliseconds(10),
                                                                 std::chrono::milliseconds(1000));
        asio::steady_timer timer(worker.ioc);
        for (;;) {
            timer.expires_after(every);
            beast::error_code ec;
            co_await timer.async_wait(asio::redirect_error(kUseAwaitable, ec));
            if (ec) co_return;
            const auto now = Clock::now();
            for (auto& c : worker.connections) {
                if (c.deadline <= now && c.socket.is_open()) c.socket.close(ec);
            }
        }
    }

    asio::awaitable<void> AcceptLoop() {
        ThrottledWarning acceptFailures(kWarningInterval), refusals(kWarningInterval);
        asio::steady_timer pause(acceptor->get_executor());
        auto pauseFor = kFirstAcceptPause;
        std::size_t next = 0;
        for (;;) {
            Worker& worker = *workers[next];
            beast::error_code ec;
            tcp::socket socket = co_await acceptor->async_accept(worker.ioc, asio::redirect_error(kUseAwaitable, ec));
            if (ec == asio::error::operation_aborted || !acceptor->is_open()) co_return;
            if (ec) {
                // Retrying at once would spin while the cause (no file descriptors left)
                // lasts; the connections already open keep being served meanwhile.
                acceptFailures.Report("accept failed: " + ec.message() + "; pausing new connections");
                pause.expires_after(pauseFor);
                co_await pause.async_wait(asio::redirect_error(kUseAwaitable, ec));
                pauseFor = std::min(pauseFor * 2, kLongestAcceptPause);
                continue;
            }
            pauseFor = kFirstAcceptPause;
            const auto peer = socket.remote_endpoint(ec);
            // A dual-stack listener sees an IPv4 peer as ::ffff:a.b.c.d, the same client as
            // the a.b.c.d a proxy forwards for.
            std::string address = ec ? std::string() : AddressText(peer.address());
            const bool viaProxy = options.trustedProxies.Trusts(address);
            if (!Admit(address, viaProxy)) {
                refusals.Report("connection from " + address + " refused: " + std::to_string(open.load()) +
                                " connections open (limits " + std::to_string(options.maxConnections) + " in all, " +
                                std::to_string(options.maxConnectionsPerAddress) + " per address)");
                socket.close(ec);
                continue;
            }
            socket.set_option(tcp::no_delay(true), ec);
            next = (next + 1) % workers.size();
            asio::co_spawn(worker.ioc, Serve(worker, std::move(socket), std::move(address), viaProxy), asio::detached);
        }
    }
};

HttpListener::HttpListener() = default;
HttpListener::~HttpListener() { Stop(); }

bool HttpListener::Start(const ListenerOptions& options, Api& api, std::string& error) {
    Stop();
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->options.threads = std::max(1u, options.threads);
    if (impl->options.maxConnections == 0) impl->options.maxConnections = DefaultConnectionLimit();
    impl->api = &api;
    for (unsigned i = 0; i < impl->options.threads; ++i) {
        impl->workers.push_back(std::make_unique<Worker>());
        impl->workers.back()->gate->loop = &impl->workers.back()->ioc;
    }

    beast::error_code ec;
    const auto address = asio::ip::make_address(options.host, ec);
    if (ec) {
        error = "not an IP address: " + options.host;
        return false;
    }
    const tcp::endpoint endpoint(address, options.port);
    impl->acceptor = std::make_unique<tcp::acceptor>(impl->workers.front()->ioc);
    auto& acc = *impl->acceptor;
    acc.open(endpoint.protocol(), ec);
    if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acc.bind(endpoint, ec);
    if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " + ec.message();
        return false;
    }
    impl->port = acc.local_endpoint().port();
    asio::co_spawn(impl->workers.front()->ioc, impl->AcceptLoop(), asio::detached);
    for (auto& worker : impl->workers) {
        asio::co_spawn(worker->ioc, impl->Sweep(*worker), asio::detached);
        worker->thread = std::thread([ioc = &worker->ioc] {
            for (;;) {
                try {
                    ioc->run();
                    return;
                } catch (const std::exception& e) {
                    Log::Error("worker: {}", e.what());
                }
            }
        });
    }
    impl_ = std::move(impl);
    return true;
}

std::uint16_t HttpListener::Port() const { return impl_ ? impl_->port : 0; }
std::size_t HttpListener::OpenConnections() const { return impl_ ? impl_->open.load() : 0; }

void HttpListener::Drain(std::chrono::milliseconds grace) {
    if (!impl_) return;
    Impl& impl = *impl_;
    impl.draining = true;
    asio::post(impl.workers.front()->ioc, [&impl] {
        beast::error_code ec;
        impl.acceptor->close(ec);
    });
    // On each loop's own thread: only a connection between requests is closed here; one
    // with a request under way closes after its answer.
    for (auto& worker : impl.workers) {
        asio::post(worker->ioc, [w = worker.get()] {
            beast::error_code ec;
            for (auto& c : w->connections)
                if (!c.busy && c.socket.is_open()) c.socket.close(ec);
        });
    }
    const auto until = Clock::now() + grace;
    while (impl.open.load() > 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Stop();
}

void HttpListener::Stop() {
    if (!impl_) return;
    for (auto& worker : impl_->workers) worker->ioc.stop();
    for (auto& worker : impl_->workers) {
        if (worker->thread.joinable()) worker->thread.join();
    }
    // Replies still with storage are dropped when they come back, but they are waited
    // for: their completions run through the Api, which may go once this returns.
    for (auto& worker : impl_->workers) {
        std::unique_lock lock(worker->gate->mutex);
        worker->gate->loop = nullptr;
        worker->gate->settled.wait(lock, [&] { return worker->gate->awaited == 0; });
    }
    beast::error_code ec;
    impl_->acceptor->close(ec);
    impl_->acceptor.reset();
    // Each loop ends its connections as it goes (their coroutines leave the lists). The
    // first loop goes first: its pending accept holds a socket made on another worker's
    // loop, which must still exist when that accept is destroyed.
    while (!impl_->workers.empty()) impl_->workers.erase(impl_->workers.begin());
    impl_.reset();
}

}  // namespace server
