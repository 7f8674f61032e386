/*
 * Writes UTC-stamped lines to standard error under one mutex, so lines from different threads do
 * not mix; only Info obeys the verbose switch.
 */
#include "server/Log.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <fmt/chrono.h>
#include <mutex>

namespace server {
namespace {

std::mutex g_mutex;
std::atomic<bool> g_verbose{true};

void Write(const char* level, std::string_view line) {
    // Taken before the lock, so with competing threads a line may follow one stamped later.
    const std::tm utc = fmt::gmtime(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
    std::lock_guard lock(g_mutex);
    fmt::print(stderr, "{:%Y-%m-%d %H:%M:%S} [server] {}: {}\n", utc, level, line);
}

}  // namespace

void Log::Info(std::string_view line) {
    if (g_verbose) Write("info", line);
}
void Log::Warning(std::string_view line) { Write("warning", line); }
void Log::Error(std::string_view line) { Write("error", line); }
void Log::SetVerbose(bool on) { g_verbose = on; }

}  // namespace server
