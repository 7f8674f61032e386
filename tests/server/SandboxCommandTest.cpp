// The operator's sandbox commands, run in-process against a data folder, and the sandbox
// served by a real server on 127.0.0.1.
#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <sstream>

#include "ServerTestSupport.h"
#include "server/Log.h"
#include "server/Server.h"
#include "server/cli/CommandLine.h"
#include "server/sandbox/SandboxNetwork.h"

namespace servertest {
namespace {

struct Run {
    int code;
    std::string out, err;
};

// Runs one command as the operator would, with both output streams captured. Nothing is carried
// between calls here except what the command stores in its --data folder, so each step of a test
// reads back what earlier ones saved. The callback takes a Server and does nothing.
Run Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = server::RunCommandLine(args, out, err, [](server::Server&) {});
    return {code, out.str(), err.str()};
}

TEST(SandboxCommand, SetsUpAccountsFriendsAndPermissions) {
    server::Log::SetVerbose(false);
    TempDir data;
    const std::string dir = data.Path().string();
    auto a = Cli({"sandbox", "account", "add", "Layla", "--data", dir});
    ASSERT_EQ(a.code, 0) << a.err;
    // The command prints the new id and a newline; dropping the last character leaves the id to
    // pass to later commands.
    const std::string layla = a.out.substr(0, a.out.size() - 1);
    const std::string omar = Cli({"sandbox", "account", "add", "عمر", "--data", dir}).out;
    const std::string omarId = omar.substr(0, omar.size() - 1);

    EXPECT_EQ(Cli({"sandbox", "friend", "add", layla, omarId, "--data", dir}).code, 0);
    // Friendship goes both ways, so adding the same pair in reverse finds it already there.
    EXPECT_EQ(Cli({"sandbox", "friend", "add", omarId, layla, "--data", dir}).out, "already friends\n");
    EXPECT_EQ(Cli({"sandbox", "populate", layla, "3", "--data", dir}).code, 0);
    EXPECT_EQ(Cli({"sandbox", "permission", "grant", layla, "user_friends", "--data", dir}).code, 0);
    auto friends = Cli({"sandbox", "friend", "list", layla, "--data", dir});
    // One line per friend: Omar plus the three that populate made.
    EXPECT_EQ(std::count(friends.out.begin(), friends.out.end(), '\n'), 4) << friends.out;
    EXPECT_NE(friends.out.find(omarId + "\tعمر\n"), std::string::npos);
    auto list = Cli({"sandbox", "account", "list", "--data", dir});
    EXPECT_NE(list.out.find(layla + "\tLayla\t4 friends\n"), std::string::npos) << list.out;

    EXPECT_EQ(Cli({"sandbox", "friend", "remove", layla, omarId, "--data", dir}).code, 0);
    EXPECT_EQ(Cli({"sandbox", "friend", "remove", layla, omarId, "--data", dir}).out, "were not friends\n");

    // Bad input is refused with a reason and changes nothing.
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Code 2 is for commands that are malformed or ask for something not allowed, such as
    // befriending oneself or populating with 0. Code 1 is for the well-formed one that names 999,
    // an id with no account.
    const Case bad[] = {
        {{"sandbox", "account", "list"}, 2},                                  // no --data
        {{"sandbox", "account", "add", "", "--data", dir}, 2},
        {{"sandbox", "friend", "add", layla, "--data", dir}, 2},
        {{"sandbox", "friend", "add", layla, layla, "--data", dir}, 2},
        {{"sandbox", "friend", "add", layla, "999", "--data", dir}, 1},
        {{"sandbox", "permission", "grant", layla, "root", "--data", dir}, 2},
        {{"sandbox", "populate", layla, "0", "--data", dir}, 2},
        {{"sandbox", "wave", "--data", dir}, 2},
    };
    for (const auto& c : bad) {
        auto r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_FALSE(r.err.empty());
    }
    // Omar was added first and so stood on the first line. Cutting that line from the earlier
    // listing leaves the three made by populate, which also shows that the refused commands added
    // no friend to Layla.
    EXPECT_EQ(Cli({"sandbox", "friend", "list", layla, "--data", dir}).out, friends.out.substr(friends.out.find('\n') + 1));
}

namespace beast = boost::beast;
namespace http = beast::http;

// Sends one request over a connection of its own, which closes when the socket goes out of scope.
// A failed connect throws, while a failed read is reported as a test failure and the response is
// returned as far as it got.
http::response<http::string_body> Send(std::uint16_t port, http::verb verb, const std::string& target,
                                       const std::string& body) {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket socket(ioc);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    timeval tv{10, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/x-www-form-urlencoded");
    req.body() = body;
    // Sets Content-Length from the body, so it must come after the body is assigned.
    req.prepare_payload();
    beast::error_code ec;
    // The read below reuses ec, so a write error alone does not fail the test. A server may answer
    // and stop reading before a large body has been sent in full, and the answer is what matters
    // here.
    http::write(socket, req, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(socket, buffer, res, ec);
    EXPECT_FALSE(ec) << ec.message();
    return res;
}

TEST(SandboxServed, PicturesAndLargeUploadsGoThroughTheListenerBesideTheApi) {
    server::Log::SetVerbose(false);
    // Declared before the server so that it is destroyed after it: the folder must last as long as
    // the server uses it.
    TempDir data;
    server::Server srv;
    server::ServerOptions options;
    options.dataDir = data.Path();
    options.questionBank = FixtureBank();
    options.threads = 1;
    options.sandbox = true;
    // No port is chosen in the options, so requests ask srv.Port(), which is meaningful once the
    // start has succeeded.
    ASSERT_TRUE(srv.Start(options)) << srv.Error();
    auto account = srv.GetSandbox()->Store().CreateAccount("Layla", 1);
    ASSERT_TRUE(account);

    auto created = Send(srv.Port(), http::verb::post, "/sandbox/accounts/create", "name=Omar");
    auto json = nlohmann::json::parse(created.body(), nullptr, false);
    const std::string url = json["picture"]["data"]["url"];
    const std::string prefix = "http://127.0.0.1:" + std::to_string(srv.Port());
    // rfind with position 0 tests whether the url starts with the prefix. The url is absolute, so
    // the prefix is then cut off to leave the path that Send takes as its target.
    ASSERT_EQ(url.rfind(prefix + "/sandbox/picture/", 0), 0u) << url;
    auto picture = Send(srv.Port(), http::verb::get, url.substr(prefix.size()), "");
    EXPECT_EQ(picture.result_int(), 200);
    EXPECT_EQ(picture[http::field::content_type], "image/png");
    // A PNG file opens with a non-text byte followed by the letters PNG, hence the start at index
    // 1.
    EXPECT_EQ(picture.body().substr(1, 3), "PNG");

    // A screenshot upload is far above the game API's 64 KiB; the sandbox reads it (and
    // refuses it for the missing token), the API still refuses such a body unread.
    const std::string big = "access_token=x&method=POST&path=me/photos&image=" + std::string(200 * 1024, 'A');
    auto upload = Send(srv.Port(), http::verb::post, "/sandbox/graph", big);
    // Error code 190 in the body shows that the sandbox read the form and judged its token, so
    // this 400 is not a size refusal. The same 200 KiB body gets 413 from the API below.
    EXPECT_EQ(upload.result_int(), 400);
    EXPECT_NE(upload.body().find("\"code\":190"), std::string::npos) << upload.body();
    auto api = Send(srv.Port(), http::verb::post, "/api/question/get.php", big);
    EXPECT_EQ(api.result_int(), 413);
    srv.Stop();
}

}  // namespace
}  // namespace servertest
