#pragma once
// The HTTP/1.1 front of the backend: accepts connections on one address and hands them
// in turn to a few event loops, each run by one thread, where every connection is one
// coroutine (keep-alive) that hands each request to the Api. A connection whose read or
// write takes longer than the time-out is closed by its loop's periodic sweep.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/api/Request.h"
#include "server/http/TrustedProxies.h"

namespace server {

class Api;

struct ListenerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;  // 0: any free port
    unsigned threads = 1;    // event loops
    // Longest a request may take to arrive (or an idle connection may wait for the next
    // one), and a reply to be taken by the client.
    std::chrono::milliseconds timeout{30'000};
    // Connections open at once in total (0: the open-file limit less what the database
    // and logs need) and from one client address (0: no limit of its own). Connections
    // over a limit are closed at once; the ones already open go on being answered.
    std::size_t maxConnections = 0;
    std::size_t maxConnectionsPerAddress = 0;
    // Load balancers whose connections carry many clients: each request's client is the
    // one their X-Forwarded-For names, and their connections are not counted per address
    // (only in all).
    TrustedProxies trustedProxies;
    // The operator's door: when set, every request (any method, no body read past the
    // usual limit) is answered by this function of its target instead of by the Api.
    std::function<Reply(std::string_view target)> operatorService;
};

class HttpListener {
public:
    HttpListener();
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds and starts accepting. False with `error` set when the address cannot be used.
    bool Start(const ListenerOptions& options, Api& api, std::string& error);
    std::uint16_t Port() const;
    // Connections open now.
    std::size_t OpenConnections() const;
    // Stops accepting and lets the requests under way finish: each is answered (with
    // "Connection: close"), idle connections are closed at once, and after `grace` what is
    // left is cut. Then as Stop().
    void Drain(std::chrono::milliseconds grace);
    // Stops accepting, ends every connection and joins the workers. Safe to call twice.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
