#pragma once
// The sandbox social network served under /sandbox/: accounts with generated pictures,
// friendships, permissions, access tokens, the graph paths the game's social layer uses
// and the dialogs' back ends (app requests, feed shares). Every graph and dialog call
// carries an access token; the token names the one account whose data the call may see.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/api/Request.h"
#include "server/sandbox/SandboxStore.h"
#include "server/store/Expected.h"

namespace server::sandbox {

class SandboxNetwork {
public:
    // Photo uploads carry a whole screenshot; everything else is small.
    static constexpr std::size_t kMaxBodyBytes = 8u << 20;
    static constexpr std::int64_t kTokenLifetimeSeconds = 60LL * 24 * 3600;
    static constexpr std::size_t kMaxFriendsPage = 5000;
    static constexpr std::size_t kMaxRequestRecipients = 50;

    static Expected<std::unique_ptr<SandboxNetwork>> Open(const std::filesystem::path& file);

    // method and target as the HTTP request gives them ("/sandbox/graph", ...).
    Reply HandleHttp(std::string_view method, std::string_view target, std::string_view body);

    // Where picture addresses point: "http://HOST:PORT/sandbox/". Set once the listener's
    // port is known.
    void SetPublicUrl(std::string url);
    std::string PublicUrl() const;

    SandboxStore& Store() { return *store_; }
    std::function<std::int64_t()> now;  // Unix seconds; tests swap in their own

private:
    explicit SandboxNetwork(std::unique_ptr<SandboxStore> store);

    std::unique_ptr<SandboxStore> store_;
    mutable std::mutex urlMutex_;
    std::string publicUrl_ = "http://127.0.0.1/sandbox/";
};

}  // namespace server::sandbox
