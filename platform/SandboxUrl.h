#pragma once
// Where a sandbox service lives beside the backend that serves it:
// "http://HOST:PORT/api/" with "push/" gives "http://HOST:PORT/sandbox/push/".
#include <string>
#include <string_view>

namespace platform {

inline std::string SandboxUrlBesideBackend(std::string_view backendUrl, std::string_view below = {}) {
    std::string url(backendUrl);
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.size() >= 4 && url.substr(url.size() - 4) == "/api") url.resize(url.size() - 4);
    return url + "/sandbox/" + std::string(below);
}

}  // namespace platform
