#pragma once
// The backend's own logger: plain timestamped lines on standard error. It shares nothing
// with the client's logger so that the server stays a self-contained program.
#include <string_view>

namespace server {

class Log {
public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    // Tests and the embedded server keep quiet unless something goes wrong.
    static void SetVerbose(bool on);
};

}  // namespace server
