#pragma once
// A tiny HTTP server on 127.0.0.1 for replies the reference backend never gives: each
// request gets the next canned reply (the last one repeats), and every request's path
// and form body are kept for the test to look at.
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tovaro::BaaS::testing {

class FixtureServer {
public:
    struct Canned {
        int status = 200;
        std::string body;
    };
    struct Received {
        std::string path;
        std::string body;
    };

    FixtureServer();
    ~FixtureServer();

    // From now on every request gets this reply.
    void Reply(int status, std::string body);
    // After the replies already waiting, this one (then repeated).
    void Then(int status, std::string body);
    // "http://127.0.0.1:<port>/api/"
    std::string BaseUrl() const;
    std::vector<Received> Requests() const;

    // A loopback port with nothing listening on it.
    static int ClosedPort();

private:
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::deque<Canned> replies_;
    std::vector<Received> received_;
    std::thread thread_;

    void Serve();
    void Answer(int connection);
};

}  // namespace Tovaro::BaaS::testing
