// The listener under pressure: connections over the limits are closed while the ones
// already open are answered, and running out of file descriptors pauses accepting
// instead of spinning (and logging) as fast as the failures come.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <thread>

#include "ServerTestSupport.h"
#include "server/Log.h"
#include "server/Server.h"

namespace servertest {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr const char* kSettingsBody = "a=b&GameId=parvel_trip&Types=DAILY_GIFT_GOLDS";

// A kept-alive client connection; Ask() is false when the server closed it instead of
// answering. Reads give up after five seconds.
class Client {
public:
    explicit Client(std::uint16_t port) : socket_(ioc_) {
        beast::error_code ec;
        socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
        timeval tv{5, 0};
        setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    bool Ask() {
        http::request<http::string_body> req{http::verb::post, "/api/global/settings.php", 11};
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/x-www-form-urlencoded");
        req.body() = kSettingsBody;
        req.prepare_payload();
        beast::error_code ec;
        http::write(socket_, req, ec);
        http::response<http::string_body> res;
        if (!ec) http::read(socket_, buffer_, res, ec);
        return !ec && res.result_int() == 200 && res.body().find("DAILY_GIFT_GOLDS") != std::string::npos;
    }

private:
    asio::io_context ioc_;
    tcp::socket socket_;
    beast::flat_buffer buffer_;
};

struct LimitCase {
    const char* name;
    std::size_t total;
    std::size_t perClient;
};

TEST(ListenerLimits, ConnectionsOverALimitAreClosedAndTheOpenOnesAnswered) {
    server::Log::SetVerbose(false);
    for (const LimitCase& limits : {LimitCase{"in all", 2, 0}, LimitCase{"per client", 0, 2}}) {
        SCOPED_TRACE(limits.name);
        TempDir dir;
        server::ServerOptions options;
        options.dataDir = dir.Path();
        options.questionBank = FixtureBank();
        options.threads = 2;
        options.maxConnections = limits.total;
        options.maxConnectionsPerClient = limits.perClient;
        server::Server srv;
        ASSERT_TRUE(srv.Start(options)) << srv.Error();
        auto first = std::make_unique<Client>(srv.Port());
        Client second(srv.Port());
        ASSERT_TRUE(first->Ask());
        ASSERT_TRUE(second.Ask());
        Client third(srv.Port());
        EXPECT_FALSE(third.Ask());
        EXPECT_TRUE(first->Ask());
        EXPECT_TRUE(second.Ask());
        // A place freed is a place for the next client, once the server has seen it go.
        first.reset();
        bool served = false;
        for (int attempt = 0; attempt < 200 && !served; ++attempt) {
            Client next(srv.Port());
            served = next.Ask();
            if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(served);
    }
}

int HighestOpenDescriptor() {
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
    }
    return highest;
}

TEST(ListenerLimits, OutOfFileDescriptorsAcceptingPausesAndTheOpenConnectionsAreAnswered) {
    TempDir dir;
    const auto log = dir.Path() / "server.log";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The server in a process of its own, whose descriptors are nearly all in use.
        // Only standard input and output, the log and the pipe stay open, so that the
        // lowest free descriptors are the next ones the server gets.
        ::close(ready[0]);
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (logFd < 0) ::_exit(3);
        ::dup2(logFd, 2);
        ::dup2(ready[1], 3);
        ready[1] = 3;
        for (int fd = 4; fd < 1024; ++fd) ::close(fd);
        server::ServerOptions options;
        options.dataDir = dir.Path() / "data";
        options.questionBank = FixtureBank();
        options.threads = 1;
        options.maxConnections = 1'000'000;  // let the descriptors run out first
        server::Server srv;
        if (!srv.Start(options)) ::_exit(4);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(HighestOpenDescriptor() + 3);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(5);
        const std::uint16_t port = srv.Port();
        if (::write(ready[1], &port, sizeof port) != sizeof port) ::_exit(6);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    std::uint16_t port = 0;
    ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(ready[0]);

    Client open(port);
    EXPECT_TRUE(open.Ask());
    // More clients than descriptors left: the kernel takes them, the server cannot.
    std::vector<std::unique_ptr<Client>> waiting;
    for (int i = 0; i < 12; ++i) waiting.push_back(std::make_unique<Client>(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(open.Ask());
    EXPECT_TRUE(open.Ask());
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    std::ifstream in(log);
    std::string line;
    int acceptWarnings = 0;
    while (std::getline(in, line)) acceptWarnings += line.find("accept failed") != std::string::npos;
    EXPECT_GE(acceptWarnings, 1);
    // Once per interval, not once per failure.
    EXPECT_LE(acceptWarnings, 2);
}

}  // namespace
}  // namespace servertest
