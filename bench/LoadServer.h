#pragma once
// The reference backend run inside a load generator: a fresh data folder, the shipped
// question bank (or the tests' small one when the source tree has none), devices logged
// in straight through the handler, and the folder removed when the run ends.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "server/Log.h"
#include "server/Server.h"
#include "server/api/Api.h"

namespace loadbench {

// The server runs as many event loops as it would by default; the cores left over drive
// the load, so that neither waits for a core the other holds.
struct ThreadSplit {
    unsigned client;
    unsigned server;
};
inline ThreadSplit DefaultThreads() {
    const unsigned hw = std::max(2u, std::thread::hardware_concurrency());
    const unsigned server = std::min(hw - 1, server::DefaultWorkerThreads());
    return {std::max(1u, hw - server), server};
}

inline std::filesystem::path FindBank() {
    const auto shipped = server::DefaultQuestionBank();
    std::error_code ec;
    if (std::filesystem::is_directory(shipped, ec) && !std::filesystem::is_empty(shipped, ec)) return shipped;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "server" / "data" / "questions";
}

// The value below which the fraction q of the sorted samples lie.
inline double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0.0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

class LoadServer {
public:
    explicit LoadServer(const std::string& stem)
        : data_(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(std::random_device{}()))) {}
    ~LoadServer() {
        server_.Stop();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    LoadServer(const LoadServer&) = delete;
    LoadServer& operator=(const LoadServer&) = delete;

    // False, after saying why on standard error, when the server did not start.
    bool Start(unsigned threads) {
        server::Log::SetVerbose(false);
        options_.dataDir = data_;
        options_.questionBank = FindBank();
        options_.threads = threads;
        // Thousands of players from one loopback address, each polling flat out: the
        // benches measure the server, not its rate limits.
        options_.api.limits = server::RateLimitOptions::Unlimited();
        if (server_.Start(options_)) return true;
        std::fprintf(stderr, "server did not start: %s\n", server_.Error().c_str());
        return false;
    }

    // The login token of a device, logged in without a socket so the run measures the rest.
    std::string Login(const std::string& customId) {
        server::Request login{"player/login_with_custom_id.php",
                              {{"a", "b"}, {"GameId", "parvel_trip"}, {"CustomId", customId}}};
        return nlohmann::json::parse(server_.GetApi()->Handle(login).body).value("Token", "");
    }

    server::Server& Server() { return server_; }
    const server::ServerOptions& Options() const { return options_; }

private:
    std::filesystem::path data_;
    server::ServerOptions options_;
    server::Server server_;
};

}  // namespace loadbench
