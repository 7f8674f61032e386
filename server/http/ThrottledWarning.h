#pragma once
// A warning about something that may repeat many times a second (a failing accept, a
// refused connection): logged at most once per interval, with how often it happened in
// between. Used from one thread.
#include <chrono>
#include <cstddef>
#include <string_view>

namespace server {

class ThrottledWarning {
public:
    explicit ThrottledWarning(std::chrono::seconds interval) : interval_(interval) {}
    // Logs `line` unless a warning went out less than an interval ago; true when logged.
    bool Report(std::string_view line);

private:
    std::chrono::seconds interval_;
    std::chrono::steady_clock::time_point last_{};
    bool logged_ = false;
    std::size_t unreported_ = 0;
};

}  // namespace server
