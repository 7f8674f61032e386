#include "server/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace server {
namespace {

std::mutex g_mutex;
std::atomic<bool> g_verbose{true};

void Write(const char* level, std::string_view line) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "%s [server] %s: %.*s\n", stamp, level, static_cast<int>(line.size()),
                 line.data());
}

}  // namespace

void Log::Info(std::string_view line) {
    if (g_verbose) Write("info", line);
}
void Log::Warning(std::string_view line) { Write("warning", line); }
void Log::Error(std::string_view line) { Write("error", line); }
void Log::SetVerbose(bool on) { g_verbose = on; }

}  // namespace server
