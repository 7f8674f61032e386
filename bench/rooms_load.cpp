// Load generator for the rooms: an in-process server on 127.0.0.1:0 and simulated
// players in two-player rooms, each on its own keep-alive connection, checking once a
// second (one second after the previous reply, as the game does) and sending a remote
// call to the other every few seconds. After the run every player checks once more, and
// every call is counted at its receiver: lost, repeated or out of order.
//
//   bench_rooms_load [--players N] [--seconds S] [--client-threads N] [--server-threads N]
//
// Its own main(): a fixed-duration load run does not fit Google Benchmark's iteration model.
#include <utility>  // asio 1.74 awaitable.hpp uses std::exchange without including it

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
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

#include "LoadClient.h"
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
using Json = nlohmann::json;

struct SimPlayer {
    std::string token;
    std::string room;
    std::size_t partner = 0;
    // Filled by the player's own coroutine only.
    std::vector<double> checkMs;
    std::size_t errors = 0;
    std::size_t sent = 0;                 // calls the server accepted
    std::vector<long> receivedFrom;       // sequence numbers received from the partner, in order
    std::size_t otherEvents = 0;
};

using loadbench::CpuSeconds;
using loadbench::Encode;
using loadbench::Post;

void Read(SimPlayer& p, const std::string& body) {
    Json reply = Json::parse(body, nullptr, false);
    if (!reply.is_object() || reply.value("isError", true)) {
        ++p.errors;
        return;
    }
    for (const auto& item : reply["RPCs"]) {
        if (item.value("Type", "") != "manual") {
            ++p.otherEvents;
            continue;
        }
        Json call = Json::parse(item.value("Value", ""), nullptr, false);
        if (!call.is_object() || call.value("m", "") != "p_status") {
            ++p.errors;
            continue;
        }
        p.receivedFrom.push_back(std::stol(call["psv"][0].get<std::string>()));
    }
}

asio::awaitable<void> Play(tcp::endpoint endpoint, SimPlayer& p, Clock::time_point until, unsigned seed) {
    auto executor = co_await asio::this_coro::executor;
    beast::tcp_stream stream(executor);
    beast::error_code ec;
    if (!co_await loadbench::Connect(stream, endpoint)) {
        ++p.errors;
        co_return;
    }
    beast::flat_buffer buffer;
    asio::steady_timer timer(executor);
    std::mt19937 rng(seed);
    const std::string checkBody = "a=b&GameId=parvel_trip&Token=" + p.token + "&Room=" + p.room;
    const std::string callPrefix = "a=b&Token=" + p.token + "&Room=" + p.room + "&MethodName=p_status&Receivers=Others&Params=";

    // Spread the players over the first second, and their calls over 2 to 4 seconds.
    timer.expires_after(std::chrono::milliseconds(rng() % 1000));
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    auto nextCall = Clock::now() + std::chrono::milliseconds(2000 + rng() % 2000);
    long sequence = 0;
    while (Clock::now() < until) {
        const auto start = Clock::now();
        const std::string body = co_await Post(stream, buffer, "/api/network/rpc/check.php", checkBody);
        p.checkMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (body.empty()) {
            ++p.errors;
            co_return;
        }
        Read(p, body);
        if (Clock::now() >= nextCall) {
            const std::string params = R"({"Types":["System.Int32","System.Int32","System.Int32"],"Values":[")" +
                                       std::to_string(sequence) + R"(","1","0"]})";
            const std::string reply = co_await Post(stream, buffer, "/api/network/rpc/manual.php", callPrefix + Encode(params));
            if (reply.find("\"isError\":false") != std::string::npos) {
                ++p.sent;
                ++sequence;
            } else {
                ++p.errors;
            }
            nextCall = Clock::now() + std::chrono::milliseconds(2000 + rng() % 2000);
        }
        timer.expires_after(std::chrono::seconds(1));
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    // The last calls of the partner may still be queued: collect them.
    timer.expires_after(std::chrono::milliseconds(300));
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    const std::string last = co_await Post(stream, buffer, "/api/network/rpc/check.php", checkBody);
    if (last.empty()) ++p.errors;
    else Read(p, last);
}


}  // namespace

int main(int argc, char** argv) {
    std::size_t players = 2000;
    double seconds = 20;
    auto [clientThreads, serverThreads] = loadbench::DefaultThreads();
    // A check a second per player is light work: two event loops drive thousands of
    // players with room to spare, and leave the rest of the machine to the server.
    clientThreads = std::min(clientThreads, 2u);
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const double v = std::atof(argv[i + 1]);
        if (a == "--players") players = static_cast<std::size_t>(std::clamp(v, 2.0, 8000.0)) / 2 * 2;
        else if (a == "--seconds") seconds = std::clamp(v, 2.0, 60.0);
        else if (a == "--client-threads") clientThreads = static_cast<unsigned>(std::clamp(v, 1.0, 64.0));
        else if (a == "--server-threads") serverThreads = static_cast<unsigned>(std::clamp(v, 1.0, 256.0));
    }

    loadbench::LoadServer load("qilaa-rooms-load");
    if (!load.Start(serverThreads)) return 1;
    server::Server& srv = load.Server();

    // Logins and joins go straight to the handler function: the run measures the polling.
    std::vector<SimPlayer> sim(players);
    for (std::size_t i = 0; i < players; ++i) {
        sim[i].token = load.Login("rooms-load-" + std::to_string(i));
    }
    // Joins after every login: a join starts the player's 10 seconds to its first check.
    for (std::size_t i = 0; i < players; ++i) {
        server::Request join{"network/join_room.php",
                             {{"a", "b"}, {"GameId", "parvel_trip"}, {"Token", sim[i].token}, {"MaxPlayers", "2"}}};
        sim[i].room = Json::parse(srv.GetApi()->Handle(join).body).value("Token", "");
        sim[i].partner = i % 2 == 0 ? i + 1 : i - 1;
    }
    for (std::size_t i = 0; i + 1 < players; i += 2) {
        if (sim[i].room.empty() || sim[i].room != sim[i + 1].room) {
            std::fprintf(stderr, "players %zu and %zu did not meet in one room\n", i, i + 1);
            return 1;
        }
    }
    std::printf("server %s (%u threads), %zu players in %zu rooms on %u client threads, %.0f s\n", srv.BaseUrl().c_str(),
                serverThreads, players, players / 2, clientThreads, seconds);

    // One event loop per client thread, each driving its share of the players: no
    // player's coroutine ever waits for another thread.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (unsigned t = 0; t < clientThreads; ++t) loops.push_back(std::make_unique<asio::io_context>(1));
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), srv.Port());
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    for (std::size_t i = 0; i < players; ++i)
        asio::co_spawn(*loops[i % loops.size()], Play(endpoint, sim[i], until, static_cast<unsigned>(i * 2654435761u)),
                       asio::detached);
    std::atomic<double> clientCpu{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < clientThreads; ++t) {
        threads.emplace_back([&, t] {
            loops[t]->run();
            double mine = CpuSeconds(RUSAGE_THREAD);
            double seen = clientCpu.load();
            while (!clientCpu.compare_exchange_weak(seen, seen + mine)) {
            }
        });
    }
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double processCpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;

    std::vector<double> latencies;
    std::size_t errors = 0, sent = 0, received = 0, lost = 0, repeated = 0, disordered = 0, otherEvents = 0;
    for (std::size_t i = 0; i < players; ++i) {
        const SimPlayer& p = sim[i];
        latencies.insert(latencies.end(), p.checkMs.begin(), p.checkMs.end());
        errors += p.errors;
        sent += p.sent;
        otherEvents += p.otherEvents;
        const SimPlayer& from = sim[p.partner];
        received += p.receivedFrom.size();
        std::vector<int> times(from.sent, 0);
        for (std::size_t k = 0; k < p.receivedFrom.size(); ++k) {
            const long s = p.receivedFrom[k];
            if (s < 0 || static_cast<std::size_t>(s) >= from.sent) {
                ++repeated;  // never sent: counts as a bogus extra
                continue;
            }
            ++times[s];
            if (k > 0 && s <= p.receivedFrom[k - 1]) ++disordered;
        }
        for (int t : times) {
            if (t == 0) ++lost;
            if (t > 1) repeated += t - 1;
        }
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) { return loadbench::Percentile(latencies, q); };
    const double serverCpu = processCpu - clientCpu.load();
    std::printf("checks %zu (%.0f/s)   p50 %.2f ms   p99 %.2f ms   max %.2f ms\n", latencies.size(), latencies.size() / elapsed,
                pct(0.50), pct(0.99), latencies.empty() ? 0.0 : latencies.back());
    std::printf("calls sent %zu, received %zu, lost %zu, repeated %zu, out of order %zu; join events %zu; errors %zu\n", sent,
                received, lost, repeated, disordered, otherEvents, errors);
    std::printf("cpu: process %.2f s, client threads %.2f s, server about %.2f s = %.0f%% of one core over %.1f s\n", processCpu,
                clientCpu.load(), serverCpu, 100.0 * serverCpu / elapsed, elapsed);
    const bool ok = lost == 0 && repeated == 0 && disordered == 0 && errors == 0;
    return ok ? 0 : 2;
}
