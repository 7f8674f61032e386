#pragma once
// The one logger of the client: plain lines at three levels, to standard error and to
// the log file of the profile folder once one is opened.
#include <fmt/format.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>

namespace platform {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    // The same with {fmt} placeholders: Log::Info("serving {} questions", count).
    template <class First, class... Rest>
    static void Info(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
        Info(std::string_view(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...)));
    }
    template <class First, class... Rest>
    static void Warning(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
        Warning(std::string_view(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...)));
    }
    template <class First, class... Rest>
    static void Error(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
        Error(std::string_view(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...)));
    }
    static void Write(LogLevel level, std::string_view line);

    // Appends every later line to this file as well (the profile's log file).
    static bool OpenFile(const std::filesystem::path& path);
    static void CloseFile();
    // Standard error output can be silenced (tests, the automation driver).
    static void SetStderr(bool on);

    // Extra receivers of every line, for tests and the automation driver.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static std::size_t AddSink(Sink sink);
    static void RemoveSink(std::size_t id);

    static const char* LevelName(LogLevel level);
};

}  // namespace platform
