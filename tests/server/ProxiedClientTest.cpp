// A server behind a load balancer, through real sockets: requests that come through a
// trusted proxy are limited by the client its X-Forwarded-For names, one request at a
// time (a balancer sends many clients' requests over one connection), and a header from
// any other peer changes nothing. Loopback holds all of 127.0.0.0/8, so a test client
// can come from 127.0.0.2 as well as from the proxy's 127.0.0.1.
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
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

// A kept-alive connection from a chosen loopback address. Login() answers the status
// (0 when the server closed the connection instead).
class Peer {
public:
    Peer(const char* from, std::uint16_t port) : socket_(ioc_) {
        beast::error_code ec;
        socket_.open(tcp::v4(), ec);
        socket_.bind(tcp::endpoint(asio::ip::make_address(from), 0), ec);
        EXPECT_FALSE(ec) << "cannot bind " << from << ": " << ec.message();
        socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
        EXPECT_FALSE(ec) << ec.message();
        timeval tv{5, 0};
        setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    // Each entry of `forwardedFor` is one X-Forwarded-For line.
    unsigned Login(std::initializer_list<const char*> forwardedFor = {}) {
        http::request<http::string_body> req{http::verb::post, "/api/player/login_with_custom_id.php", 11};
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/x-www-form-urlencoded");
        for (const char* line : forwardedFor) req.insert("X-Forwarded-For", line);
        req.body() = "a=b&GameId=parvel_trip&CustomId=proxied-device";
        req.prepare_payload();
        beast::error_code ec;
        http::write(socket_, req, ec);
        http::response<http::string_body> res;
        if (!ec) http::read(socket_, buffer_, res, ec);
        return ec ? 0 : res.result_int();
    }

private:
    asio::io_context ioc_;
    tcp::socket socket_;
    beast::flat_buffer buffer_;
};

class ProxiedClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server::Log::SetVerbose(false); }
    void Start(std::size_t perClientConnections = 4096, std::string host = "127.0.0.1") {
        server::ServerOptions options;
        options.host = std::move(host);
        options.dataDir = dir_.Path();
        options.questionBank = FixtureBank();
        options.threads = 1;
        options.maxConnectionsPerClient = perClientConnections;
        ASSERT_TRUE(options.trustedProxies.Add("127.0.0.1"));
        // Two logins per client address, earned back only when the test moves the clock.
        options.api.limits = server::RateLimitOptions::Unlimited();
        options.api.limits.login = {2, 0.01};
        options.api.limits.clockMs = [this] { return nowMs_.load(); };
        ASSERT_TRUE(server_.Start(options)) << server_.Error();
    }
    TempDir dir_;
    std::atomic<std::int64_t> nowMs_{1'000'000};
    server::Server server_;
};

TEST_F(ProxiedClientTest, ThroughATrustedProxyEachForwardedClientHasItsOwnLimit) {
    Start();
    Peer proxy("127.0.0.1", server_.Port());
    // Two players' requests interleaved on one balancer connection.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(proxy.Login({"203.0.113.1"}), 200u) << i;
        EXPECT_EQ(proxy.Login({"203.0.113.2"}), 200u) << i;
    }
    EXPECT_EQ(proxy.Login({"203.0.113.1"}), 429u);
    EXPECT_EQ(proxy.Login({"203.0.113.2"}), 429u);
    // What a player writes itself comes before the balancer's line and is not read.
    EXPECT_EQ(proxy.Login({"203.0.113.3", "203.0.113.1"}), 429u);
    EXPECT_EQ(proxy.Login({"203.0.113.3, 203.0.113.1"}), 429u);
    // A third player; and the balancer's own requests (no header, or one it cannot read)
    // count as the balancer.
    EXPECT_EQ(proxy.Login({"203.0.113.3"}), 200u);
    EXPECT_EQ(proxy.Login(), 200u);
    EXPECT_EQ(proxy.Login({"unknown"}), 200u);
    EXPECT_EQ(proxy.Login(), 429u);
    nowMs_ += 100'000;  // one login earned back by each
    EXPECT_EQ(proxy.Login({"203.0.113.1"}), 200u);
}

TEST_F(ProxiedClientTest, AnyOtherPeerIsLimitedByItsOwnAddressWhateverItsHeaderSays) {
    Start();
    Peer player("127.0.0.2", server_.Port());
    EXPECT_EQ(player.Login({"203.0.113.1"}), 200u);
    EXPECT_EQ(player.Login({"203.0.113.2"}), 200u);
    EXPECT_EQ(player.Login({"203.0.113.3"}), 429u);
    EXPECT_EQ(player.Login(), 429u);
    // Its spent limit is not the address it named.
    Peer proxy("127.0.0.1", server_.Port());
    EXPECT_EQ(proxy.Login({"203.0.113.1"}), 200u);
}

TEST_F(ProxiedClientTest, ATrustedProxyIsNotCountedPerAddress) {
    Start(1);
    std::vector<std::unique_ptr<Peer>> proxy;
    for (int i = 0; i < 3; ++i) {
        proxy.push_back(std::make_unique<Peer>("127.0.0.1", server_.Port()));
        EXPECT_EQ(proxy.back()->Login({i == 0 ? "203.0.113.1" : "203.0.113.2"}), 200u) << i;
    }
    Peer first("127.0.0.2", server_.Port()), second("127.0.0.2", server_.Port());
    EXPECT_EQ(first.Login(), 200u);
    EXPECT_EQ(second.Login(), 0u);  // closed: one connection per address
}

// On a dual-stack listener an IPv4 player is one client whether it comes directly (seen
// as ::ffff:127.0.0.2) or through the proxy (which names it 127.0.0.2).
TEST_F(ProxiedClientTest, OnADualStackListenerAnIPv4PlayerIsOneClientDirectlyOrThroughTheProxy) {
    {
        // Only where a listener on :: takes IPv4 connections too (no IPv6, or v6-only
        // sockets by default, and there is nothing to count twice).
        asio::io_context ioc;
        tcp::acceptor dual(ioc);
        tcp::socket v4(ioc);
        beast::error_code ec;
        dual.open(tcp::v6(), ec);
        if (!ec) dual.bind(tcp::endpoint(tcp::v6(), 0), ec);
        if (!ec) dual.listen(1, ec);
        if (!ec) v4.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), dual.local_endpoint().port()), ec);
        if (ec) GTEST_SKIP() << "no dual-stack listener here: " << ec.message();
    }
    Start(4096, "::");
    Peer player("127.0.0.2", server_.Port());
    EXPECT_EQ(player.Login(), 200u);
    Peer proxy("127.0.0.1", server_.Port());
    EXPECT_EQ(proxy.Login({"127.0.0.2"}), 200u);
    EXPECT_EQ(proxy.Login({"127.0.0.2"}), 429u) << "its two logins, however it came";
    EXPECT_EQ(player.Login(), 429u);
}

}  // namespace
}  // namespace servertest
