// Load on a running cluster (scripts/cluster start DIR): players spread over its three
// server processes, in two-player rooms whose two players poll different processes. Each
// player checks once a second (one second after its previous reply, as the game does)
// and sends its partner a call every few seconds; every call is counted at its receiver.
// The machine's open-file limit (20,000 here) is shared by the generator's sockets, so
// two players share one kept-alive connection and take turns on it.
//
//   bench_cluster_load --cluster DIR [--players N] [--seconds S] [--threads N]
//
// Its own main(): a fixed-duration load run does not fit Google Benchmark's iteration model.
#include <utility>  // asio 1.74 awaitable.hpp uses std::exchange without including it

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoadClient.h"
#include "LoadServer.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

struct Player {
    std::string token, room;
    std::size_t partner = 0;
    std::vector<double> checkMs;
    std::vector<float> checkAtS;  // when each measured check started, in seconds of the measurement
    std::size_t errors = 0, sent = 0;
    std::vector<long> received;  // the partner's sequence numbers, in arrival order
};

void Read(Player& p, const std::string& body) {
    Json reply = Json::parse(body, nullptr, false);
    if (!reply.is_object() || reply.value("isError", true)) {
        ++p.errors;
        return;
    }
    for (const auto& item : reply["RPCs"]) {
        if (item.value("Type", "") != "manual") continue;
        Json call = Json::parse(item.value("Value", ""), nullptr, false);
        if (call.is_object()) p.received.push_back(std::stol(call["psv"][0].get<std::string>()));
    }
}

// One connection to one server and the players who take turns on it: log in and join,
// then poll once a second until `until`.
asio::awaitable<void> Connection(tcp::endpoint server, const std::vector<Player*>& players, std::vector<Player>& all,
                                 std::atomic<std::size_t>& joined, const std::atomic<bool>& measuring,
                                 const std::atomic<Clock::rep>& fromTicks, const std::atomic<Clock::rep>& untilTicks,
                                 unsigned seed) {
    auto until = [&] { return Clock::time_point(Clock::duration(untilTicks.load())); };
    auto from = [&] { return Clock::time_point(Clock::duration(fromTicks.load())); };
    auto executor = co_await asio::this_coro::executor;
    beast::tcp_stream stream(executor);
    if (!co_await loadbench::Connect(stream, server)) {
        for (Player* p : players) ++p->errors, ++joined;  // counted, so that the others need not wait
        co_return;
    }
    beast::error_code ec;
    beast::flat_buffer buffer;
    for (Player* p : players) {
        const std::size_t index = static_cast<std::size_t>(p - all.data());
        Json login = Json::parse(co_await loadbench::Post(stream, buffer, "/api/player/login_with_custom_id.php",
                                               "a=b&GameId=parvel_trip&CustomId=cluster-load-" + std::to_string(index)),
                                 nullptr, false);
        p->token = login.is_object() ? login.value("Token", "") : "";
        const std::string pair = std::to_string(std::min(index, p->partner));
        Json join = Json::parse(co_await loadbench::Post(stream, buffer, "/api/network/join_room.php",
                                              "a=b&GameId=parvel_trip&Token=" + p->token +
                                                  "&MaxPlayers=2&RoomName=load-" + pair + "&Factor=1"),
                                nullptr, false);
        p->room = join.is_object() ? join.value("Token", "") : "";
        if (p->room.empty()) ++p->errors;
        ++joined;
    }
    asio::steady_timer timer(executor);
    // Polling starts at once, as a game that joined does (silent for 10 s, a player would be
    // dropped); only checks after everybody has joined are measured.
    std::mt19937 rng(seed);
    std::vector<Clock::time_point> nextCall(players.size());
    std::vector<long> sequence(players.size(), 0);
    bool calling = false, last = false;
    while (!last) {
        if (!calling && measuring.load()) {
            // Calls start with the measurement, each player's first at a random point of
            // an average interval, so that they come as steadily as later ones: not all
            // twenty thousand in its first second.
            calling = true;
            for (auto& n : nextCall) n = from() + std::chrono::milliseconds(rng() % 3000);
        }
        if (Clock::now() >= until()) {
            // The final round collects what partners sent last.
            timer.expires_after(std::chrono::milliseconds(1500));
            co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            last = true;
        }
        for (std::size_t k = 0; k < players.size(); ++k) {
            Player& p = *players[k];
            const auto start = Clock::now();
            const std::string body = co_await loadbench::Post(stream, buffer, "/api/network/rpc/check.php",
                                                   "a=b&GameId=parvel_trip&Token=" + p.token + "&Room=" + p.room);
            if (!last && measuring.load()) {
                p.checkMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                p.checkAtS.push_back(std::chrono::duration<float>(start - from()).count());
            }
            if (body.empty()) {
                ++p.errors;
                co_return;
            }
            Read(p, body);
            if (!last && calling && Clock::now() >= nextCall[k]) {
                const std::string params = R"(%7B%22Types%22%3A%5B%22System.Int32%22%5D%2C%22Values%22%3A%5B%22)" +
                                           std::to_string(sequence[k]) + R"(%22%5D%7D)";
                const std::string reply = co_await loadbench::Post(stream, buffer, "/api/network/rpc/manual.php",
                                                        "a=b&Token=" + p.token + "&Room=" + p.room +
                                                            "&MethodName=p_status&Receivers=Others&Params=" + params);
                if (reply.find("\"isError\":false") != std::string::npos) {
                    ++p.sent;
                    ++sequence[k];
                } else {
                    ++p.errors;
                }
                nextCall[k] = Clock::now() + std::chrono::milliseconds(2000 + rng() % 2000);
            }
        }
        if (last) break;
        timer.expires_after(std::chrono::seconds(1));
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
}

std::map<std::string, std::string> ReadEnv(const std::string& dir) {
    std::map<std::string, std::string> out;
    std::ifstream in(dir + "/env");
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
        out[line.substr(0, eq)] = value;
    }
    return out;
}

// Keeps this process on the cores the cluster left to its servers (DIR/env SHARED_CPUS,
// taskset's list form such as "0-13" or "0,2-5"), off the core Redis has to itself.
void KeepOffRedisCore(const std::string& list) {
    if (list.empty()) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    std::istringstream in(list);
    for (std::string range; std::getline(in, range, ',');) {
        const auto dash = range.find('-');
        const int first = std::stoi(range.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
        for (int cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &set);
    }
    if (sched_setaffinity(0, sizeof set, &set) != 0) std::perror("bench_cluster_load: sched_setaffinity");
}

// CPU seconds a process of the cluster has used so far (its pid file in the cluster's
// folder); 0 when it cannot be read.
double ProcessCpuSeconds(const std::string& pidFile) {
    std::ifstream pidIn(pidFile);
    long pid = 0;
    if (!(pidIn >> pid)) return 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');  // the name may hold spaces; the fields follow it
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stol(field);  // utime and stime
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t players = 20'000;
    double seconds = 20;
    unsigned threads = 4;
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--cluster") dir = v;
        else if (a == "--players") players = std::clamp<std::size_t>(std::stoul(v), 4, 40'000) / 2 * 2;
        else if (a == "--seconds") seconds = std::clamp(std::stod(v), 3.0, 120.0);
        else if (a == "--threads") threads = std::clamp(static_cast<unsigned>(std::stoul(v)), 1u, 32u);
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: bench_cluster_load --cluster DIR [--players N] [--seconds S] [--threads N]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const auto env = ReadEnv(dir);
    // Before any thread starts, so that they all inherit it.
    if (const auto cpus = env.find("SHARED_CPUS"); cpus != env.end()) KeepOffRedisCore(cpus->second);
    std::vector<tcp::endpoint> servers;
    for (int n = 1; n <= 3; ++n)
        servers.emplace_back(asio::ip::make_address("127.0.0.1"),
                             static_cast<unsigned short>(std::stoi(env.at("PORT_" + std::to_string(n)))));

    // Player i and its partner i^1 poll different servers; two players share a connection.
    std::vector<Player> all(players);
    for (std::size_t i = 0; i < players; ++i) all[i].partner = i ^ 1;
    std::map<std::pair<std::size_t, std::size_t>, std::vector<Player*>> byConnection;
    for (std::size_t i = 0; i < players; ++i) {
        const std::size_t server = (i / 2 + i % 2) % servers.size();  // i and i^1 land on different ones
        byConnection[{server, i / 4}].push_back(&all[i]);
    }
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (unsigned t = 0; t < threads; ++t) loops.push_back(std::make_unique<asio::io_context>(1));
    std::atomic<std::size_t> joined{0};
    std::atomic<bool> measuring{false};
    std::atomic<Clock::rep> untilTicks{Clock::time_point::max().time_since_epoch().count()};
    std::atomic<Clock::rep> fromTicks{0};
    std::size_t c = 0;
    for (auto& [key, members] : byConnection) {
        const auto seed = static_cast<unsigned>(++c * 2654435761u);
        asio::co_spawn(*loops[c % loops.size()], Connection(servers[key.first], members, all, joined, measuring, fromTicks, untilTicks, seed),
                       asio::detached);
    }
    std::printf("%zu players in %zu rooms over %zu connections to 3 servers, %u client threads, %.0f s\n", players,
                players / 2, byConnection.size(), threads, seconds);
    std::vector<std::thread> running;
    for (auto& loop : loops) running.emplace_back([l = loop.get()] { l->run(); });
    const auto setupStart = Clock::now();
    while (joined.load() < players) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double setup = std::chrono::duration<double>(Clock::now() - setupStart).count();
    // A second for the last joined to settle into the once-a-second rhythm.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    fromTicks = Clock::now().time_since_epoch().count();
    measuring = true;
    untilTicks = (Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)))
                     .time_since_epoch()
                     .count();
    std::printf("logged in and joined in %.1f s\n", setup);
    const double cpuBefore = loadbench::CpuSeconds(RUSAGE_SELF);
    const std::vector<std::string> parts{"redis", "s1", "s2", "s3"};
    std::vector<double> partsBefore;
    for (const auto& part : parts) partsBefore.push_back(ProcessCpuSeconds(dir + "/" + part + ".pid"));
    const auto measuredFrom = Clock::now();
    for (auto& t : running) t.join();
    // Whether the generator could keep up: its CPU while measuring, against its threads.
    const double cpu = loadbench::CpuSeconds(RUSAGE_SELF) - cpuBefore;
    std::vector<double> partsCpu;
    for (const auto& part : parts) partsCpu.push_back(ProcessCpuSeconds(dir + "/" + part + ".pid"));
    const double wall = std::chrono::duration<double>(Clock::now() - measuredFrom).count();

    std::vector<double> latencies;
    std::size_t errors = 0, sent = 0, received = 0, lost = 0, repeated = 0, disordered = 0;
    for (const Player& p : all) {
        latencies.insert(latencies.end(), p.checkMs.begin(), p.checkMs.end());
        errors += p.errors;
        sent += p.sent;
        received += p.received.size();
        const Player& from = all[p.partner];
        std::vector<int> times(from.sent, 0);
        for (std::size_t k = 0; k < p.received.size(); ++k) {
            const long s = p.received[k];
            if (s < 0 || static_cast<std::size_t>(s) >= from.sent) {
                ++repeated;
                continue;
            }
            ++times[static_cast<std::size_t>(s)];
            if (k > 0 && s <= p.received[k - 1]) ++disordered;
        }
        for (int t : times) {
            if (t == 0) ++lost;
            if (t > 1) repeated += t - 1;
        }
    }
    // Where in the run the slow checks were: p99 and the slowest of each second.
    std::vector<std::vector<double>> bySecond(static_cast<std::size_t>(std::ceil(seconds)) + 1);
    for (const Player& p : all)
        for (std::size_t k = 0; k < p.checkMs.size(); ++k)
            bySecond[std::min(bySecond.size() - 1, static_cast<std::size_t>(std::max(0.0f, p.checkAtS[k])))].push_back(
                p.checkMs[k]);
    std::string p99s, maxes;
    for (auto& second : bySecond) {
        if (second.empty()) continue;
        std::sort(second.begin(), second.end());
        char text[32];
        std::snprintf(text, sizeof text, " %.1f", loadbench::Percentile(second, 0.99));
        p99s += text;
        std::snprintf(text, sizeof text, " %.0f", second.back());
        maxes += text;
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) { return loadbench::Percentile(latencies, q); };
    std::printf("checks %zu (%.0f/s)   p50 %.2f ms   p99 %.2f ms   max %.2f ms\n", latencies.size(),
                latencies.size() / seconds, pct(0.50), pct(0.99), latencies.empty() ? 0.0 : latencies.back());
    std::printf("by second of the run, p99 (ms):%s\n   and slowest (ms):%s\n", p99s.c_str(), maxes.c_str());
    std::printf("calls sent %zu, received %zu, lost %zu, repeated %zu, out of order %zu; errors %zu\n", sent, received,
                lost, repeated, disordered, errors);
    std::printf("CPU while measuring, %% of a core: generator %.0f (%u threads)", 100 * cpu / wall, threads);
    for (std::size_t i = 0; i < parts.size(); ++i)
        std::printf(", %s %.0f", parts[i].c_str(), 100 * (partsCpu[i] - partsBefore[i]) / wall);
    std::printf("\n");
    return lost == 0 && repeated == 0 && disordered == 0 && errors == 0 ? 0 : 2;
}
