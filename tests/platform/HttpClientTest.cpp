/*
 * Runs the HTTP client against a loopback server in the same process, through form posts,
 * downloads, error replies, transport failures, cancelling, and chained and parallel requests.
 * Requests start on the test's thread, the server answers them on its own threads, mostly by way
 * of Routes, and results come back while PumpUntil polls the client. A test therefore pumps until
 * a transfer is done before it looks at the response.
 */
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "LoopbackServer.h"

namespace {

using namespace std::chrono_literals;
using platform::HttpClient;
using platform::HttpResponse;
using testutil::HttpReply;
using testutil::HttpRequest;
using testutil::LoopbackServer;

// Polls the client as the frame loop would until cond holds; bounded.
bool PumpUntil(HttpClient& client, const std::function<bool()>& cond) {
    // Longer than the longest transfer timeout used here, 8 s, so a transfer's own timeout shows
    // before the pump gives up. The steady clock is not moved by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        if (cond()) return true;
        // A short wait instead of a busy loop; cond is looked at again at least after each wait.
        client.WaitForActivity(10ms);
    }
    return false;
}

// Runs on the server's connection threads and so keeps no state. An empty optional means no reply
// at all: the server then holds the connection open in silence, which is what the time-out and
// cancel tests need.
std::optional<HttpReply> Routes(const HttpRequest& r) {
    if (r.path == "/echo") {
        std::string type = r.headers.count("content-type") ? r.headers.at("content-type") : "";
        // Method, content type and body in one string let a single comparison check all that was
        // sent.
        return HttpReply{200, r.method + "|" + type + "|" + r.body};
    }
    if (r.path == "/missing") return HttpReply{404, "no such thing"};
    if (r.path == "/bytes") {
        std::string bytes;
        // Every byte value, the zero byte included, so a body cut at a terminator or converted as
        // text would not match.
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        return HttpReply{200, r.method + ":" + bytes, "image/png"};
    }
    if (r.path == "/hang") return std::nullopt;
    return HttpReply{500, "unknown path"};
}

class HttpClientTest : public ::testing::Test {
protected:
    // Declared before the client, so the client is destroyed first, while the server still runs.
    LoopbackServer server{Routes};
    HttpClient client;
};

TEST_F(HttpClientTest, PostSendsOrderedUtf8FormAndReportsStatusAndBody) {
    platform::FormFields fields = {
        {"GameId", "42"}, {"Name", "علي بن أحمد"}, {"Note", "a&b=c+d%/~"}, {"Empty", ""}};
    auto transfer = client.PostForm(server.Url("/echo"), fields, 5000ms);
    int calls = 0;
    transfer->OnDone([&](const HttpResponse&) { ++calls; });
    EXPECT_FALSE(transfer->Done());  // completions only ever come from Poll

    ASSERT_TRUE(PumpUntil(client, [&] { return transfer->Done(); }));
    const HttpResponse& r = transfer->Response();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.timedOut);
    // The fields keep their order, and an empty value keeps its name and equals sign. A space
    // becomes '+', so a real '+' has to be %2B; '~' stays as it is. Arabic letters are escaped
    // byte by byte in UTF-8: the first one, D8 B9, gives %D8%B9.
    EXPECT_EQ(r.body,
              "POST|application/x-www-form-urlencoded|GameId=42"
              "&Name=%D8%B9%D9%84%D9%8A+%D8%A8%D9%86+%D8%A3%D8%AD%D9%85%D8%AF"
              "&Note=a%26b%3Dc%2Bd%25%2F~&Empty=");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.Running(), 0u);

    // A late listener is told at once.
    transfer->OnDone([&](const HttpResponse& late) { calls += late.status == 200 ? 10 : 0; });
    // 1 from the completion and 10 from the late listener; 12 would mean that the first listener
    // was called again.
    EXPECT_EQ(calls, 11);
}

TEST_F(HttpClientTest, ErrorStatusIsAReplyNotATransportError) {
    auto transfer = client.PostForm(server.Url("/missing"), {{"a", "b"}}, 5000ms);
    ASSERT_TRUE(PumpUntil(client, [&] { return transfer->Done(); }));
    // A caller can't tell success by an empty error alone: the status has to be checked too, and
    // the server's body is kept.
    EXPECT_EQ(transfer->Response().status, 404);
    EXPECT_EQ(transfer->Response().error, "");
    EXPECT_EQ(transfer->Response().body, "no such thing");
}

TEST_F(HttpClientTest, TransportFailuresGiveStatusZeroAndAnErrorText) {
    struct Case {
        const char* name;
        std::string url;
        bool timedOut;
    };
    // In order: a server that accepts but never answers, a port with no listener, a scheme other
    // than HTTP, and an address whose bracket is not closed. All share one client, so each failure
    // must leave it usable for the next.
    const Case cases[] = {
        {"time-out", server.Url("/hang"), true},
        {"refused", "http://127.0.0.1:" + std::to_string(testutil::UnusedPort()) + "/x", false},
        {"not http", "file:///etc/hostname", false},
        {"bad url", "http://[::1/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Short because the first case waits it out in full; the others must fail by themselves,
        // with timedOut false.
        auto transfer = client.PostForm(c.url, {{"k", "v"}}, 150ms);
        ASSERT_TRUE(PumpUntil(client, [&] { return transfer->Done(); }));
        const HttpResponse& r = transfer->Response();
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.error, "");
        EXPECT_EQ(r.body, "");
        EXPECT_EQ(r.timedOut, c.timedOut);
        if (c.timedOut) {
            EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
        }
    }
}

TEST_F(HttpClientTest, DownloadGetsRawBytes) {
    auto transfer = client.Download(server.Url("/bytes"), 5000ms);
    ASSERT_TRUE(PumpUntil(client, [&] { return transfer->Done(); }));
    // The server puts the method before the bytes, so this also shows that a download is a GET.
    std::string expected = "GET:";
    for (int i = 0; i < 256; ++i) expected += static_cast<char>(i);
    EXPECT_EQ(transfer->Response().status, 200);
    EXPECT_EQ(transfer->Response().body, expected);
}

TEST_F(HttpClientTest, CancelledTransferNeverCompletesAndOthersCarryOn) {
    auto hung = client.PostForm(server.Url("/hang"), {}, 5000ms);
    bool called = false;
    hung->OnDone([&](const HttpResponse&) { called = true; });
    client.Poll();
    hung->Cancel();
    EXPECT_TRUE(hung->Cancelled());
    // Cancel takes the transfer off the running count at once, without another poll.
    EXPECT_EQ(client.Running(), 0u);

    // Pumping this request on the same client also gives the cancelled one the chance to complete,
    // which the last checks rule out.
    auto next = client.PostForm(server.Url("/echo"), {{"x", "1"}}, 5000ms);
    ASSERT_TRUE(PumpUntil(client, [&] { return next->Done(); }));
    EXPECT_EQ(next->Response().status, 200);
    EXPECT_FALSE(called);
    EXPECT_FALSE(hung->Done());
}

TEST_F(HttpClientTest, CompletionMayStartTheNextRequestOnTheSameConnection) {
    HttpResponse second;
    bool secondDone = false;
    auto first = client.PostForm(server.Url("/echo"), {{"n", "1"}}, 5000ms);
    first->OnDone([&](const HttpResponse&) {
        // The handle t goes away when this callback returns, so the client itself must keep the
        // transfer alive until it completes. The request is also started from inside Poll, which
        // has to allow that.
        auto t = client.PostForm(server.Url("/echo"), {{"n", "2"}}, 5000ms);
        t->OnDone([&](const HttpResponse& r) {
            second = r;
            secondDone = true;
        });
    });
    ASSERT_TRUE(PumpUntil(client, [&] { return secondDone; }));
    EXPECT_EQ(second.body, "POST|application/x-www-form-urlencoded|n=2");
    EXPECT_EQ(server.ConnectionsAccepted(), 1);  // kept alive and reused
}

TEST(HttpClientConcurrencyTest, ManyTransfersRunAtOnce) {
    // Every request is held until all of them have arrived: a client that ran them one by
    // one would only ever see the 503 of a gate that gave up.
    constexpr int kCount = 6;
    // Declared before the server, as the handler uses these on connection threads that the
    // server's destructor joins.
    std::mutex mutex;
    std::condition_variable cv;
    int arrived = 0;
    LoopbackServer server([&](const HttpRequest& r) -> std::optional<HttpReply> {
        std::unique_lock lock(mutex);
        ++arrived;
        cv.notify_all();
        // Waiting releases the lock, so the other requests can get in and be counted. The gate
        // gives up after 5 s, before the transfers' 8 s, so a failure shows as a 503 and not as a
        // time-out.
        bool all = cv.wait_for(lock, 5s, [&] { return arrived >= kCount; });
        return HttpReply{all ? 200 : 503, r.body};
    });
    HttpClient client;
    std::vector<platform::HttpTransferPtr> transfers;
    for (int i = 0; i < kCount; ++i) {
        transfers.push_back(client.PostForm(server.Url("/gate"), {{"i", std::to_string(i)}}, 8000ms));
    }
    EXPECT_EQ(client.Running(), static_cast<std::size_t>(kCount));
    ASSERT_TRUE(PumpUntil(client, [&] { return client.Running() == 0; }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(transfers[i]->Response().status, 200) << i;
        // Each reply must reach the transfer that asked for it, whatever order they finish in.
        EXPECT_EQ(transfers[i]->Response().body, "i=" + std::to_string(i));
    }
}

TEST(HttpClientDestroyTest, TransfersOutlivingTheClientAreCancelled) {
    LoopbackServer server(Routes);
    // Outside the block, so the handle is still held when the client is destroyed with the request
    // unanswered.
    platform::HttpTransferPtr transfer;
    {
        HttpClient client;
        transfer = client.PostForm(server.Url("/hang"), {}, 5000ms);
        client.Poll();
    }
    EXPECT_TRUE(transfer->Cancelled());
    transfer->Cancel();  // harmless once the client is gone
}

}  // namespace
