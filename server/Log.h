#pragma once
// The backend's own logger: plain timestamped lines on standard error. It shares nothing
// with the client's logger so that the server stays a self-contained program.
#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace server {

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
    // Tests and the embedded server keep quiet unless something goes wrong.
    static void SetVerbose(bool on);
};

}  // namespace server
