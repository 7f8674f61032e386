#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace testutil {
namespace {

// Binding to port 0 lets the system pick a free port, so servers running side by side don't
// collide. Returns the listening socket, which the caller must close, or -1 with port left
// untouched.
int ListenOn(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    // Only after bind is the chosen port known; it comes in network byte order.
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = ListenOn(port_);
    // Without a listening socket no thread starts, and the destructor copes with that.
    if (listenFd_ >= 0) acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    stop_ = true;
    // The acceptor ends first, so no connection can be added once the list is taken. The threads
    // are then joined outside the lock, and the listening socket is closed last, when nothing
    // polls it any more.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(connections_);
    }
    for (auto& t : threads) t.join();
    if (listenFd_ >= 0) close(listenFd_);
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::AcceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        ++accepted_;
        // Threads of finished connections stay in the list too, until the destructor joins them.
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

// Owns fd and closes it on each way out. Bytes read past the end of one request stay in buffer and
// begin the next.
void LoopbackServer::Serve(int fd) {
    std::string buffer;
    // Reads more bytes; false when the peer closed or the server stops.
    auto readMore = [&] {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            int r = poll(&p, 1, 20);
            if (r == 0) continue;
            if (r < 0) return false;
            char chunk[4096];
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        return false;
    };
    while (!stop_) {
        std::size_t end;
        // The head may arrive in pieces, or together with part of the body, so reading goes on
        // until the blank line is in the buffer.
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore()) {
                close(fd);
                return;
            }
        }
        HttpRequest request;
        std::string head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        std::size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        // The path lies between the first and last space: "POST /echo HTTP/1.1" has them at 4 and
        // 10, which gives the 5 characters from 5 on, "/echo".
        std::size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
        request.method = first.substr(0, sp1);
        request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            std::size_t next = head.find("\r\n", pos);
            if (next == std::string::npos) next = head.size();
            std::string line = head.substr(pos, next - pos);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                // Header names don't depend on case in HTTP, so they are stored in lower case and
                // handlers must look them up that way.
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                std::size_t v = line.find_first_not_of(' ', colon + 1);
                request.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            pos = next + 2;
        }
        // A request without the header, such as a plain GET, has an empty body.
        std::size_t length = 0;
        if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
            length = std::stoul(it->second);
        }
        while (buffer.size() < length) {
            if (!readMore()) {
                close(fd);
                return;
            }
        }
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);

        std::optional<HttpReply> reply = handler_(request);
        if (!reply) {
            // Hold the line: wait for the client to give up (or the server to stop).
            while (readMore()) {
            }
            close(fd);
            return;
        }
        // Content-Length tells the client where the body ends; as the connection stays open, its
        // closing can't mark that.
        std::string out = "HTTP/1.1 " + std::to_string(reply->status) + " " + Reason(reply->status) +
                          "\r\nContent-Type: " + reply->contentType +
                          "\r\nContent-Length: " + std::to_string(reply->body.size()) + "\r\n\r\n" +
                          reply->body;
        std::size_t sent = 0;
        while (sent < out.size()) {
            // One call may take only part of the data, hence the loop. MSG_NOSIGNAL makes a client
            // that has gone an error here and not a SIGPIPE, which would end the test process.
            ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                close(fd);
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    close(fd);
}

// Takes a port from the system and closes it again, so nothing of its own listens there and a
// connection can be refused. Gives 0 when no socket could be opened.
int UnusedPort() {
    int port = 0;
    int fd = ListenOn(port);
    if (fd >= 0) close(fd);
    return port;
}

}  // namespace testutil
