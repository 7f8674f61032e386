#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the client's tests: one thread per connection,
// keep-alive, canned replies from a handler. Stops (and joins) when destroyed.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testutil {

struct HttpRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
};

class LoopbackServer {
public:
    // The handler runs on the connection's thread and may block (bounded). No reply
    // (nullopt) holds the connection open without answering until the client gives up.
    using Handler = std::function<std::optional<HttpReply>(const HttpRequest&)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    int ConnectionsAccepted() const { return accepted_; }
    bool Stopping() const { return stop_; }

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

// A loopback port with nothing listening on it (for refused connections).
int UnusedPort();

}  // namespace testutil
