/*
 * Serves canned HTTP replies on loopback from one background thread. The constructor binds a port
 * and starts the loop, which takes connections one after another, reads one request from each,
 * answers it and closes the connection. The test thread queues replies and reads the recorded
 * requests while the loop runs, so both sides reach the two lists under the same mutex. Queue a
 * reply before sending its request, because it is picked as soon as the request has been read in
 * full.
 */
#include "FixtureServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace Tovaro::BaaS::testing {

namespace {

int Listen(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Waits at most two seconds for more bytes: a test's client is on the same machine.
bool ReadMore(int fd, std::string& into) {
    pollfd p{fd, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both end the wait, and the caller then drops the request
    // unanswered.
    if (::poll(&p, 1, 2000) <= 0) return false;
    char buf[4096];
    const auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    into.append(buf, static_cast<std::size_t>(n));
    return true;
}

}  // namespace

FixtureServer::FixtureServer() {
    listener_ = Listen(port_);
    if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
}

FixtureServer::~FixtureServer() {
    // The order matters: the thread polls the listener until it sees the flag, so the descriptor
    // may be closed only after the join.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

void FixtureServer::Reply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    replies_.clear();
    replies_.push_back({status, std::move(body)});
}

void FixtureServer::Then(int status, std::string body) {
    std::lock_guard lock(mutex_);
    replies_.push_back({status, std::move(body)});
}

std::string FixtureServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/"; }

std::vector<FixtureServer::Received> FixtureServer::Requests() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int FixtureServer::ClosedPort() {
    int port = 0;
    int fd = Listen(port);
    // Binding and then releasing the port yields a number that was free a moment ago, so
    // connecting to it is refused.
    if (fd >= 0) ::close(fd);
    return port;
}

void FixtureServer::Serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The short timeout brings the loop back to stop_, so an idle server ends within about 50
        // ms.
        if (::poll(&p, 1, 50) <= 0) continue;
        int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        Answer(connection);
        ::close(connection);
    }
}

void FixtureServer::Answer(int connection) {
    std::string data;
    std::size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(connection, data)) return;
    const std::string head = data.substr(0, headerEnd);
    std::size_t length = 0;
    for (const char* name : {"Content-Length:", "content-length:"}) {
        auto at = head.find(name);
        if (at != std::string::npos) length = std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
    }
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 100 and length 20, reading goes on
    // until 124 bytes are there.
    while (data.size() < headerEnd + 4 + length)
        if (!ReadMore(connection, data)) return;

    Received got;
    // For "POST /api/x.php HTTP/1.1" the path starts at 5 and the next space is at 15, which gives
    // "/api/x.php".
    const auto pathStart = head.find(' ') + 1;
    got.path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
    got.body = data.substr(headerEnd + 4, length);

    Canned reply;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the reply goes out, so a client that has its answer finds the request in
        // Requests().
        received_.push_back(got);
        if (!replies_.empty()) {
            reply = replies_.front();
            // The last reply stays queued: with A and B waiting, three requests get A, B, B.
            if (replies_.size() > 1) replies_.pop_front();
        }
    }
    const std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Canned\r\nContent-Type: application/json\r\n"
                            "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                            reply.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
        // send may take only part of the text, hence the loop; MSG_NOSIGNAL turns a connection
        // closed by the client into an error return instead of a SIGPIPE that would end the test
        // process.
        const auto n = ::send(connection, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace Tovaro::BaaS::testing
