// Load generator for the backend: an in-process server on 127.0.0.1:0, hammered by
// keep-alive connections with question fetches and then device logins, for a bounded
// time. Prints requests per second and latency percentiles of each phase.
//
//   bench_server_load [--seconds S] [--connections N] [--client-threads N] [--server-threads N]
//
// Its own main(): a fixed-duration load run does not fit Google Benchmark's iteration model.
#include <utility>  // asio 1.74 awaitable.hpp uses std::exchange without including it

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LoadServer.h"
#include "server/Log.h"
#include "server/Server.h"
#include "server/api/Api.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Measures throughput and latency with a closed loop: each connection sends its next request only
// after the previous reply, so the number of connections bounds the requests in flight. The main
// function starts the server and logs the players in, then runs the phases one after the other.
// RunPhase spawns one Drive coroutine per connection on a shared io_context and joins the client
// threads. Every coroutine gathers its own samples and merges them once at its end, so the
// percentiles are computed only after the join.
struct PhaseResult {
    std::vector<double> latenciesMs;
    std::size_t errors = 0;
};

struct Phase {
    // Called from several client threads at once, so a body builder may only read what it
    // captures.
    const char* name;
    // Builds the body of request number i on connection c.
    std::function<std::string(std::size_t c, std::size_t i)> body;
    std::string target;
};

// The phase, result and mutex are references into the frame of RunPhase or its caller. They stay
// valid because RunPhase joins every thread before it returns.
asio::awaitable<void> Drive(tcp::endpoint endpoint, const Phase& phase, std::size_t connection,
                            Clock::time_point until, PhaseResult& out, std::mutex& mutex) {
    beast::tcp_stream stream(co_await asio::this_coro::executor);
    beast::error_code ec;
    // With redirect_error a failure lands in ec instead of being thrown out of the coroutine, so
    // it can be counted.
    co_await stream.async_connect(endpoint, asio::redirect_error(asio::use_awaitable, ec));
    PhaseResult local;
    if (ec) {
        local.errors = 1;
    } else {
        // Turns off Nagle's algorithm, so a small request is not held back waiting for an
        // acknowledgement and added to the latency.
        stream.socket().set_option(tcp::no_delay(true), ec);
        beast::flat_buffer buffer;
        // The deadline is checked only between requests: one started just before it is still
        // completed and counted.
        for (std::size_t i = 0; Clock::now() < until; ++i) {
            http::request<http::string_body> req{http::verb::post, phase.target, 11};
            req.set(http::field::host, "127.0.0.1");
            req.set(http::field::content_type, "application/x-www-form-urlencoded");
            req.body() = phase.body(connection, i);
            // Sets Content-Length from the body, so it has to come after the body is assigned.
            req.prepare_payload();
            const auto start = Clock::now();
            co_await http::async_write(stream, req, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
            http::response<http::string_body> res;
            co_await http::async_read(stream, buffer, res, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
            local.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // A refused request still leaves its latency sample and the connection carries on. A
            // broken write or read leaves no sample and ends this connection with one error.
            if (res.result_int() != 200 || res.body().find("\"isError\":false") == std::string::npos) ++local.errors;
        }
        if (ec) ++local.errors;
    }
    // Taken after the last co_await, so the lock is never held across a suspension.
    std::lock_guard lock(mutex);
    out.latenciesMs.insert(out.latenciesMs.end(), local.latenciesMs.begin(), local.latenciesMs.end());
    out.errors += local.errors;
}

void RunPhase(const Phase& phase, std::uint16_t port, std::size_t connections, unsigned clientThreads,
              double seconds) {
    asio::io_context ioc;
    PhaseResult result;
    std::mutex mutex;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The strand keeps the handlers of one connection from running at the same time on two
    // threads. Spawning comes before the threads start, because run() returns at once when the
    // context has no work.
    for (std::size_t c = 0; c < connections; ++c)
        asio::co_spawn(asio::make_strand(ioc), Drive(endpoint, phase, c, until, result, mutex), asio::detached);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < clientThreads; ++t) threads.emplace_back([&] { ioc.run(); });
    // run() returns when the last coroutine has finished, so from here the result is read without
    // the mutex.
    for (auto& t : threads) t.join();
    // The rate uses the measured time, which includes the last replies that arrived after the
    // deadline.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    auto& l = result.latenciesMs;
    std::sort(l.begin(), l.end());
    auto pct = [&](double q) { return loadbench::Percentile(l, q); };
    std::printf("%-22s %9zu requests %10.0f req/s   p50 %6.2f ms   p99 %6.2f ms   max %7.2f ms   errors %zu\n",
                phase.name, l.size(), l.size() / elapsed, pct(0.50), pct(0.99), l.empty() ? 0.0 : l.back(),
                result.errors);
}


}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;  // per phase; two phases
    std::size_t connections = 64;
    auto [clientThreads, serverThreads] = loadbench::DefaultThreads();
    // Options are read as name and value pairs, and a last name without a value is ignored. A
    // value that is not a number reads as 0 and is raised to the lower limit: "--connections abc"
    // gives 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const double v = std::atof(argv[i + 1]);
        if (a == "--seconds") seconds = std::clamp(v, 0.5, 60.0);
        else if (a == "--connections") connections = static_cast<std::size_t>(std::clamp(v, 1.0, 1024.0));
        else if (a == "--client-threads") clientThreads = static_cast<unsigned>(std::clamp(v, 1.0, 64.0));
        else if (a == "--server-threads") serverThreads = static_cast<unsigned>(std::clamp(v, 1.0, 256.0));
    }

    loadbench::LoadServer load("qilaa-load");
    if (!load.Start(serverThreads)) return 1;
    server::Server& srv = load.Server();
    std::printf("server %s (%u threads), %zu connections on %u client threads, %.1f s per phase, bank %s\n",
                srv.BaseUrl().c_str(), serverThreads, connections, clientThreads, seconds, load.Options().questionBank.c_str());

    // One logged-in player per connection for the question phase.
    std::vector<std::string> tokens;
    for (std::size_t c = 0; c < connections; ++c) tokens.push_back(load.Login("load-" + std::to_string(c)));

    const Phase questions{"question/get.php",
                          [&](std::size_t c, std::size_t i) {
                              return "a=b&GameId=parvel_trip&Token=" + tokens[c] + "&Order=" + std::to_string(i % 40) +
                                     "&Ids=&Mode=PersonalChallange&ChallengeType=Normal";
                          },
                          "/api/question/get.php"};
    const Phase logins{"login_with_custom_id",
                       [](std::size_t c, std::size_t i) {
                           // A few thousand devices, so both the create and the find path run.
                           return "a=b&GameId=parvel_trip&CustomId=dev-" + std::to_string((c * 7919 + i) % 5000) +
                                  "&Group=2&l=en&os=android";
                       },
                       "/api/player/login_with_custom_id.php"};
    RunPhase(questions, srv.Port(), connections, clientThreads, seconds);
    RunPhase(logins, srv.Port(), connections, clientThreads, seconds);
    return 0;
}
