#pragma once
// Keeps the log lines written since it was last drained, for the driver's "logs".
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace engine::automation {

class LogCollector {
public:
    LogCollector();
    ~LogCollector();
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;

    // "LEVEL: text" lines since the last call, oldest first.
    std::vector<std::string> Drain();

private:
    static constexpr std::size_t kMaxLines = 5000;
    std::size_t sink_ = 0;
    // The embedded backend's threads log too, so lines can arrive off the main thread;
    // this lock belongs to the logging side, like the logger's own.
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::size_t dropped_ = 0;
};

}  // namespace engine::automation
