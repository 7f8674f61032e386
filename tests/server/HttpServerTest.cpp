// The backend through real sockets on 127.0.0.1: what the HTTP layer adds on top of the
// handler function.
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "ServerTestSupport.h"
#include "server/Log.h"
#include "server/Server.h"

namespace servertest {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// One client connection, kept open across requests; reads give up after 10 seconds so
// that a broken server fails the test instead of hanging it.
class Connection {
public:
    // Everything on this connection is synchronous, so the io_context is never run. The connect
    // overload used here takes no error code and throws when nobody listens on the port, which
    // ends the test at this point.
    explicit Connection(std::uint16_t port) : socket_(ioc_) {
        socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        timeval tv{10, 0};
        setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    // Pairs one request with one reply. Replies come back in request order, so a reply still owed
    // from an earlier Send has to be collected with Receive first, or this call would return that
    // one.
    http::response<http::string_body> Post(const std::string& target, const std::string& body,
                                           bool keepAlive = true) {
        Send(target, body, keepAlive);
        return Receive();
    }
    // Writes the whole request and returns without waiting for the answer, which lets a test do
    // something else while the server is still working on it. A failed write is recorded as a test
    // failure but does not stop the test.
    void Send(const std::string& target, const std::string& body, bool keepAlive = true) {
        http::request<http::string_body> req{http::verb::post, target, 11};
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/x-www-form-urlencoded");
        // An HTTP/1.1 connection persists by default, so true adds no header, while false sends
        // "Connection: close".
        req.keep_alive(keepAlive);
        req.body() = body;
        // Derives Content-Length from the body, so it has to follow the assignment above. An empty
        // body on a POST gets a length of 0.
        req.prepare_payload();
        beast::error_code ec;
        http::write(socket_, req, ec);
        EXPECT_FALSE(ec) << ec.message();
    }
    http::response<http::string_body> Receive() {
        beast::error_code ec;
        http::response<http::string_body> res;
        // The read may take in bytes beyond the end of this reply. They stay in the member buffer_
        // for the next call, where a local buffer would lose them.
        http::read(socket_, buffer_, res, ec);
        EXPECT_FALSE(ec) << ec.message();
        return res;
    }
    // Bytes as they are, for requests a well-behaved client would not send.
    http::response<http::string_body> Raw(const std::string& bytes) {
        beast::error_code ec;
        asio::write(socket_, asio::buffer(bytes), ec);
        http::response<http::string_body> res;
        // The read sets ec anew, so the check below judges whether a reply arrived, not how the
        // write went.
        http::read(socket_, buffer_, res, ec);
        EXPECT_FALSE(ec) << ec.message();
        return res;
    }

    // The reply exactly as it came, status line and headers included.
    std::string Exchange(const std::string& bytes) {
        // Reads straight from the socket and bypasses buffer_, so earlier replies must have been
        // consumed completely by Post or Receive. If the write fails, the loop is skipped and an
        // empty string is returned along with the recorded failure.
        beast::error_code ec;
        asio::write(socket_, asio::buffer(bytes), ec);
        std::string reply;
        char chunk[4096];
        std::size_t headEnd = std::string::npos, length = 0;
        // Until the blank line is found the total size is unknown and reading goes on. After that
        // the reply is complete at headEnd + 4 + length bytes: with the blank line at offset 150
        // and a Content-Length of 20, at 174. A connection closed before then sets ec, which ends
        // the loop and fails the check below.
        while (!ec && (headEnd == std::string::npos || reply.size() < headEnd + 4 + length)) {
            reply.append(chunk, socket_.read_some(asio::buffer(chunk), ec));
            // The search covers the whole reply each time, because the four-byte terminator can be
            // split between two reads.
            if (headEnd == std::string::npos && (headEnd = reply.find("\r\n\r\n")) != std::string::npos) {
                const auto at = reply.find("Content-Length: ");
                // "Content-Length: " is 16 characters long, and stoul stops at the carriage return
                // after the digits. A missing header gives npos, which is not below headEnd, so
                // length stays 0; the same comparison rules out a match inside the body.
                if (at < headEnd) length = std::stoul(reply.substr(at + 16));
            }
        }
        EXPECT_FALSE(ec) << ec.message();
        return reply;
    }

private:
    // Has to be declared before socket_, which is built on it and must be destroyed before it.
    asio::io_context ioc_;
    tcp::socket socket_;
    beast::flat_buffer buffer_;
};

// Each test gets its own fixture object, and with it a fresh data directory and a newly started
// server, so accounts and saves do not carry over between tests.
class HttpServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server::Log::SetVerbose(false); }
    void SetUp() override {
        server::ServerOptions options;
        options.dataDir = dir_.Path();
        options.questionBank = FixtureBank();
        options.threads = 2;
        // A fatal failure here makes the framework skip the test body, so tests can rely on a
        // running server. The options name no port, which is why tests ask Port() for it.
        ASSERT_TRUE(server_.Start(options)) << server_.Error();
        ASSERT_NE(server_.Port(), 0);
    }
    // Besides parsing, this checks the content type, so a test that reads a reply through it also
    // checks that header. Malformed JSON yields a discarded value here instead of an exception
    // from parse.
    static nlohmann::json Body(const http::response<http::string_body>& res) {
        EXPECT_EQ(res[http::field::content_type], "application/json; charset=utf-8");
        return nlohmann::json::parse(res.body(), nullptr, false);
    }

    // Declared before server_, so the server is destroyed first and the directory it works in goes
    // afterwards.
    TempDir dir_;
    server::Server server_;
};

TEST_F(HttpServerTest, ServesSeveralRequestsOnOneKeptAliveConnection) {
    EXPECT_EQ(server_.BaseUrl(), "http://127.0.0.1:" + std::to_string(server_.Port()) + "/api/");
    Connection c(server_.Port());
    const auto login = Body(c.Post("/api/player/login_with_custom_id.php",
                                   "a=b&GameId=parvel_trip&CustomId=dev%201&Group=2&l=en&os=android"));
    // The default is the failing value, so a reply without the field does not pass as a success.
    // Other checks on isError in these tests choose their defaults the same way.
    ASSERT_EQ(login.value("isError", true), false) << login.dump();
    const std::string token = login["Token"];
    for (int i = 0; i < 3; ++i) {
        const auto res = c.Post("/api/question/get.php",
                                "a=b&GameId=parvel_trip&Token=" + token + "&Order=0&Ids=&Mode=PersonalChallange");
        EXPECT_EQ(res.result_int(), 200);
        EXPECT_TRUE(res.keep_alive());
        EXPECT_EQ(Body(res)["Questions"].size(), 10u);
    }
    // The false sends "Connection: close", and the reply has to announce the close too. It must be
    // the last request on this connection.
    const auto last = c.Post("/api/player/get_info.php", "a=b&GameId=parvel_trip&Token=" + token, false);
    EXPECT_FALSE(last.keep_alive());
    EXPECT_EQ(Body(last)["DisplayName"], login["DisplayName"]);
}

// A save waiting for its commit does not hold its event loop: with one loop, another
// connection is answered while the database is locked by another writer (an operator's
// transaction here), and the save is answered, saved, once the lock is gone. A loop that
// waited for the commit would answer nobody until the lock's time-out failed the save.
TEST(HttpSaveTest, ALoopAnswersOthersWhileASaveWaitsForItsCommit) {
    server::Log::SetVerbose(false);
    TempDir dir;
    server::ServerOptions options;
    options.dataDir = dir.Path();
    options.questionBank = FixtureBank();
    // One loop is what gives the test its meaning: with two, the other connection could be
    // answered by the second loop even if the first were stuck on the save.
    options.threads = 1;
    server::Server srv;
    ASSERT_TRUE(srv.Start(options)) << srv.Error();
    Connection saver(srv.Port()), other(srv.Port());
    // The login creates an account, so it has to be finished before the write lock is taken below.
    const auto login = nlohmann::json::parse(
        saver.Post("/api/player/login_with_custom_id.php", "a=b&GameId=parvel_trip&CustomId=waiting-saver").body());
    const std::string token = login.value("Token", "");
    ASSERT_FALSE(token.empty());

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir.Path() / "qilaa.db").c_str(), &holder), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would put it off until the first
    // write, and the save would find nothing in its way.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Send and not Post, because the reply is not expected before the COMMIT below; waiting for it
    // here would keep this thread from ever releasing the lock.
    saver.Send("/api/player/save/update.php", "a=b&GameId=parvel_trip&Token=" + token + "&Type=slot&Value=kept");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the save reach the writer first
    // Asked while the lock is still held. The setting does not exist, so the answer has to be the
    // fallback "x" given in the request.
    const auto settings = nlohmann::json::parse(
        other.Post("/api/global/settings.php", "a=b&GameId=parvel_trip&Types=NO_SUCH&ValueIfNull=x").body());
    EXPECT_EQ(settings.value("Value", ""), "x");
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);

    // Collects the reply to the save sent before the lock was released.
    const auto saved = nlohmann::json::parse(saver.Receive().body());
    EXPECT_FALSE(saved.value("isError", true)) << saved.dump();
    // Reads the value back to show that it was stored and not merely acknowledged. The token works
    // on the other connection too, as it is not tied to the one that logged in.
    const auto back = nlohmann::json::parse(
        other.Post("/api/player/save/get.php", "a=b&GameId=parvel_trip&Token=" + token + "&Type=slot").body());
    EXPECT_EQ(back.value("Value", ""), "kept");
}

TEST_F(HttpServerTest, RefusalsAreJsonErrorObjects) {
    // The cases cover unknown paths, a broken escape (%zz has no hex digits), an escape that
    // decodes to bytes UTF-8 never uses (%FF%FE), and a body of just over 70 KiB (71,690 bytes),
    // which must stay above the server's size limit if that limit is changed.
    struct Case {
        std::string target;
        std::string body;
        int status;
        std::string type;
    } cases[] = {
        {"/api/no/such.php", "a=b", 404, "not_found"},
        {"/index.html", "", 404, "not_found"},
        {"/api/global/settings.php", "a=b&GameId=%zz", 400, "wrong"},
        {"/api/global/settings.php", "a=b&GameId=%FF%FE", 400, "wrong"},
        {"/api/global/settings.php", "a=b&Types=" + std::string(70 * 1024, 'A'), 413, "too_large"},
    };
    for (const auto& c : cases) {
        // Cutting the body to 40 characters keeps the oversized case from flooding the failure
        // message.
        SCOPED_TRACE(c.target + " " + c.body.substr(0, 40));
        // A connection per case, so a refusal that closes its connection cannot disturb the next
        // case.
        Connection conn(server_.Port());
        const auto res = conn.Post(c.target, c.body);
        EXPECT_EQ(res.result_int(), c.status);
        const auto json = Body(res);
        EXPECT_EQ(json.value("isError", false), true) << res.body();
        EXPECT_EQ(json.value("ErrorType", ""), c.type);
        EXPECT_FALSE(json.value("ErrorDescription", "").empty());
    }
    // After all that the server still answers.
    Connection conn(server_.Port());
    EXPECT_EQ(Body(conn.Post("/api/global/settings.php", "a=b&GameId=parvel_trip&Types=INITIAL_GOLDS"))["StringValues"][0],
              "INITIAL_GOLDS:40");
}

// What a client receives, byte for byte: the status line, the headers in their order and
// the body, for a question fetch, refusals, a last request and an HTTP/1.0 one.
TEST_F(HttpServerTest, RepliesAreWrittenByteForByte) {
    // Builds a request with its length taken from the body. Whatever is passed as extra lands
    // between Content-Type and Content-Length and must bring its own line ending.
    auto post = [](const std::string& target, const std::string& body, const std::string& extra = "",
                   const std::string& version = "1.1") {
        return "POST " + target + " HTTP/" + version +
               "\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" + extra +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // The expected reply, with the header order fixed: Server, Content-Type, extra,
    // Content-Length. A change in the server's header order or spelling fails the comparison.
    auto reply = [](const std::string& status, const std::string& body, const std::string& extra = "",
                    const std::string& version = "1.1") {
        return "HTTP/" + version + " " + status +
               "\r\nServer: qilaa-server\r\nContent-Type: application/json; charset=utf-8\r\n" + extra +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    Connection conn(server_.Port());
    const auto login = nlohmann::json::parse(
        conn.Post("/api/player/login_with_custom_id.php", "a=b&GameId=parvel_trip&CustomId=raw-1").body());
    const std::string token = login["Token"];
    // The test's own copy of the questions supplies the expected JSON, so questions 5 and 7 must
    // exist in the fixture. They are expected in the order the request lists them.
    const auto bank = LoadFixtureBank();
    // An unknown token is an error in the JSON body under a 200 status, whereas an unknown path or
    // a wrong method changes the status line as well.
    const std::string badToken =
        R"({"isError":true,"ErrorType":"wrong","ErrorDescription":"the login token is unknown or has expired",)"
        R"("ErrorParameter":"Token"})";
    struct Case {
        std::string request, expected;
    } cases[] = {
        {post("/api/question/get.php", "a=b&GameId=parvel_trip&Token=" + token + "&Ids=5,7&Order=0"),
         reply("200 OK", R"({"isError":false,"Questions":[)" + bank.Find(5)->json + "," + bank.Find(7)->json + "]}")},
        {post("/api/nothing.php", "a=b"),
         reply("404 Not Found",
               R"({"isError":true,"ErrorType":"not_found","ErrorDescription":"no endpoint at /api/nothing.php",)"
               R"("ErrorParameter":""})")},
        {post("/api/question/get.php", "a=b&GameId=parvel_trip&Token=zz"), reply("200 OK", badToken)},
        {"GET /api/question/get.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         reply("405 Method Not Allowed", R"({"isError":true,"ErrorType":"wrong","ErrorDescription":)"
                                         R"("endpoints answer form posts (POST) only","ErrorParameter":""})")},
        {post("/api/global/settings.php", "a=b&GameId=parvel_trip&Types=NONE", "Connection: close\r\n"),
         reply("200 OK", R"({"isError":false,"StringValues":[]})", "Connection: close\r\n")},
    };
    // All cases run in order over one connection, so the refusals in the middle must leave it
    // usable, and the case asking for "Connection: close" has to stay last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 60));
        EXPECT_EQ(conn.Exchange(c.request), c.expected);
    }
    // Needs a new connection, since the last case above closed the other. The answer repeats
    // version 1.0 and carries no Connection header.
    Connection old(server_.Port());
    EXPECT_EQ(old.Exchange(post("/api/question/get.php", "a=b&GameId=parvel_trip&Token=zz", "", "1.0")),
              reply("200 OK", badToken, "", "1.0"));
}

TEST_F(HttpServerTest, OnlyPlainAndChunkedBodiesAreRead) {
    const std::string head = "POST /api/global/settings.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Exactly 42 bytes. The chunk size 2a (hexadecimal for 42) and the Content-Length of 42 below
    // are both written by hand, so a change to this text means changing both.
    const std::string body = "a=b&GameId=parvel_trip&Types=INITIAL_GOLDS";
    {
        Connection conn(server_.Port());
        const auto res = conn.Raw(head + "Transfer-Encoding: chunked\r\n\r\n" + "2a\r\n" + body + "\r\n0\r\n\r\n");
        EXPECT_EQ(Body(res)["StringValues"][0], "INITIAL_GOLDS:40") << res.body();
    }
    // Covers codings without chunked, and chunked both as the last coding and before another one.
    // Plain chunked, accepted above, is the only transfer coding this test expects to work.
    for (const std::string coding : {"gzip", "gzip, chunked", "deflate", "chunked, gzip"}) {
        SCOPED_TRACE(coding);
        Connection conn(server_.Port());
        const auto res = conn.Raw(head + "Transfer-Encoding: " + coding + "\r\nContent-Length: 42\r\n\r\n" + body);
        EXPECT_EQ(res.result_int(), 400);
        EXPECT_EQ(Body(res).value("ErrorType", ""), "wrong") << res.body();
        // With a coding the server does not read, it cannot tell where the body ends and a next
        // request would begin, so the connection must not be reused.
        EXPECT_FALSE(res.keep_alive());
    }
}

TEST_F(HttpServerTest, InvalidUtf8NamesTheField) {
    Connection conn(server_.Port());
    // C3 opens a two-byte sequence, but 28 is "(" and not a continuation byte. The request has no
    // Token either, so the encoding error has to be reported ahead of the missing login.
    const auto json = Body(conn.Post("/api/player/update_display_name.php", "a=b&DisplayName=%C3%28"));
    EXPECT_EQ(json["ErrorParameter"], "DisplayName");
    EXPECT_NE(json["ErrorDescription"].get<std::string>().find("invalid UTF-8"), std::string::npos);
}

TEST_F(HttpServerTest, StopsAndCanStartAgainOnTheSameData) {
    Connection before(server_.Port());
    const auto id = Body(before.Post("/api/player/login_with_custom_id.php", "a=b&GameId=parvel_trip&CustomId=d"))["PlayerID"];
    // The connection above is still open here, so stopping has to cope with a connected client.
    server_.Stop();
    EXPECT_FALSE(server_.Running());
    server::ServerOptions options;
    options.dataDir = dir_.Path();
    options.questionBank = FixtureBank();
    ASSERT_TRUE(server_.Start(options)) << server_.Error();
    // The port is asked for again, because the restarted server need not have the old one.
    Connection after(server_.Port());
    const auto again = Body(after.Post("/api/player/login_with_custom_id.php", "a=b&GameId=parvel_trip&CustomId=d"));
    // The same PlayerID with NewlyCreated false shows that the account was read back from the data
    // directory and not created a second time.
    EXPECT_EQ(again["PlayerID"], id);
    EXPECT_EQ(again["NewlyCreated"], false);
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// Limits small enough to reach in a test, on a clock the test moves.
class RateLimitedServerTest : public HttpServerTest {
protected:
    // Replaces the base SetUp without calling it, since that would start the server without these
    // limits.
    void SetUp() override {
        server::ServerOptions options;
        options.dataDir = dir_.Path();
        options.questionBank = FixtureBank();
        options.threads = 1;
        // Each pair is the number allowed at once and the number earned back per second. One
        // sign-up at 0.1 a second therefore takes ten seconds, and one request at 2.0 takes half a
        // second.
        options.api.limits.login = {3, 1.0};
        options.api.limits.signup = {2, 0.1};
        options.api.limits.request = {4, 2.0};
        options.api.limits.clockMs = [this] { return nowMs_.load(); };
        ASSERT_TRUE(server_.Start(options)) << server_.Error();
    }
    // A refused login has no Token and gives an empty string, so callers test for emptiness to see
    // whether it was let through.
    std::string Login(Connection& c, const std::string& device) {
        return Body(c.Post("/api/player/login_with_custom_id.php", "a=b&GameId=parvel_trip&CustomId=" + device))
            .value("Token", "");
    }
    static void ExpectTooMany(const http::response<http::string_body>& res, const std::string& retryAfter) {
        EXPECT_EQ(res.result_int(), 429);
        EXPECT_EQ(res[http::field::retry_after], retryAfter);
        EXPECT_EQ(Body(res).value("ErrorType", ""), "too_many_requests") << res.body();
    }
    // Atomic because the test thread moves it while the server reads it through the clock
    // callback. Time stands still between the test's own additions, which makes the waits exact.
    std::atomic<std::int64_t> nowMs_{1'000'000};
};

TEST_F(RateLimitedServerTest, AccountsAndLoginsPerAddressCallsPerToken) {
    Connection c(server_.Port());
    const std::string first = Login(c, "d1");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(Login(c, "d2").empty());
    // Two accounts spent the address's sign-ups: even a known device waits now (a login
    // cannot know beforehand whether it creates one), for the ten seconds one earns back.
    ExpectTooMany(c.Post("/api/player/login_with_custom_id.php", "a=b&GameId=parvel_trip&CustomId=d1"), "10");
    // Ten seconds at 0.1 earn back one sign-up. Both logins below pass on it, so a login that
    // creates no account must not use it up.
    nowMs_ += 10'000;
    ASSERT_FALSE(Login(c, "d1").empty());  // the third login, and no new account
    ASSERT_FALSE(Login(c, "d1").empty());  // ten seconds earned the login bucket some back
    // Twenty seconds fill both buckets to their caps, three logins and two sign-ups. The fourth
    // login is then stopped by the login limit, whose next place comes after one second, hence "1"
    // and not "10".
    nowMs_ += 20'000;
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(Login(c, "d1").empty()) << i;
    ExpectTooMany(c.Post("/api/player/login_with_custom_id.php", "a=b&GameId=parvel_trip&CustomId=d1"), "1");

    // Calls with a token: four at once, then two a second; another token has its own.
    const std::string info = "a=b&GameId=parvel_trip&Token=";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.Post("/api/player/get_info.php", info + first).result_int(), 200) << i;
    // The next call is earned after half a second, but Retry-After is in whole seconds, so it is
    // rounded up to 1.
    ExpectTooMany(c.Post("/api/player/get_info.php", info + first), "1");
    // Half a second at two a second earns exactly one call: the next passes and the one after is
    // refused.
    nowMs_ += 500;
    EXPECT_EQ(c.Post("/api/player/get_info.php", info + first).result_int(), 200);
    ExpectTooMany(c.Post("/api/player/get_info.php", info + first), "1");
    // The logins above left their bucket empty. This second, with the 500 ms before it, earns back
    // one and a half, enough for the login that follows.
    nowMs_ += 1'000;
    const std::string other = Login(c, "d1");
    EXPECT_EQ(c.Post("/api/player/get_info.php", info + other).result_int(), 200);
}

// The operator's door (--metrics-listen) beside the public one: metrics only there, the
// health check on both, and draining closes what waits while refusing what is new.
TEST(OperatorDoorTest, MetricsAreServedOnlyToTheOperatorAndDrainingEndsTheService) {
    server::Log::SetVerbose(false);
    TempDir dir;
    server::ServerOptions options;
    options.dataDir = dir.Path();
    options.questionBank = FixtureBank();
    options.threads = 2;
    options.metricsHost = "127.0.0.1";
    server::Server server;
    ASSERT_TRUE(server.Start(options)) << server.Error();
    ASSERT_NE(server.MetricsPort(), 0);
    ASSERT_NE(server.MetricsPort(), server.Port());

    Connection publicDoor(server.Port());
    EXPECT_EQ(publicDoor.Post("/healthz", "").result_int(), 200);
    // On the public port the path must look like one that does not exist.
    EXPECT_EQ(publicDoor.Post("/metrics", "").result_int(), 404);
    // These two calls set up the counters checked below: a login that succeeds and a call with an
    // unknown token that counts as an error.
    publicDoor.Post("/api/player/login_with_custom_id.php", "a=b&GameId=parvel_trip&CustomId=d1");
    publicDoor.Post("/api/player/get_info.php", "a=b&GameId=parvel_trip&Token=nobody");

    Connection operatorDoor(server.MetricsPort());
    EXPECT_EQ(operatorDoor.Post("/healthz", "").result_int(), 200);
    const auto metrics = operatorDoor.Post("/metrics", "");
    ASSERT_EQ(metrics.result_int(), 200);
    const std::string& text = metrics.body();
    // The line break in the searched text pins the whole number, as " 1" alone would also match 10
    // or 12.
    EXPECT_NE(text.find("qilaa_requests_total{endpoint=\"player/get_info.php\"} 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("qilaa_errors_total{endpoint=\"player/get_info.php\"} 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("qilaa_errors_total{endpoint=\"player/login_with_custom_id.php\"} 0\n"), std::string::npos);
    EXPECT_NE(text.find("qilaa_request_seconds_count{endpoint=\"player/login_with_custom_id.php\"} 1\n"),
              std::string::npos);
    // Two connections are open at this moment, so the one to the operator's port is not counted.
    EXPECT_NE(text.find("qilaa_open_connections 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("qilaa_rooms 0\n"), std::string::npos) << text;

    // The public connection waits idle between requests: draining closes it, and nobody
    // new gets in.
    const std::uint16_t port = server.Port();
    server.Drain(std::chrono::seconds(5));
    EXPECT_FALSE(server.Running());
    boost::asio::io_context ioc;
    tcp::socket late(ioc);
    beast::error_code ec;
    // Uses the overload with an error code because failure is the expected result here; the
    // Connection class would throw instead.
    late.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    EXPECT_TRUE(ec) << "a drained server accepted a connection";
}

}  // namespace
}  // namespace servertest
