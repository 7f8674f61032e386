/*
 * Sends each log line to standard error, an optional file and registered sinks, all held in one
 * shared state behind a mutex. The level helpers end in one write function, which does its own
 * output under the lock and calls the sinks after releasing it.
 */
#include "platform/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;  // the embedded server's threads may log through us too
    std::ofstream file;
    bool toStderr = true;
    std::size_t nextSink = 1;
    std::vector<std::pair<std::size_t, Log::Sink>> sinks;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enum.
    return "info";
}

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
    std::vector<Sink> sinks;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        std::string text = std::string("[") + LevelName(level) + "] " + std::string(line) + "\n";
        if (s.toStderr) {
            std::fwrite(text.data(), 1, text.size(), stderr);
        }
        if (s.file.is_open()) {
            s.file << text;
            s.file.flush();
        }
        // Sinks are copied so they can run unlocked: one that logs or removes itself would
        // otherwise deadlock on this mutex. A sink removed meanwhile may still get this line.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(level, line);
}

bool Log::OpenFile(const std::filesystem::path& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Opening a stream that is already open fails, so the old file goes first; if the new one
    // cannot be opened, no file is in use.
    s.file.close();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::CloseFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

void Log::SetStderr(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

std::size_t Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::size_t id = s.nextSink++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(std::size_t id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

}  // namespace platform
