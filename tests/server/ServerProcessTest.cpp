// The qilaa-server program itself: it announces its address once it accepts connections,
// exits cleanly on SIGTERM and SIGINT, and answers what is under way before it does.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <future>
#include <thread>

#include "ServerTestSupport.h"
#include "support/FormEncode.h"

extern char** environ;

namespace servertest {
namespace {

// The server program built beside this test program, unless QILAA_BIN_DIR names another
// folder.
std::filesystem::path ServerBinary() {
    if (const char* dir = std::getenv("QILAA_BIN_DIR"); dir && *dir) return std::filesystem::path(dir) / "qilaa-server";
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path() / "qilaa-server";
}

// Reads the child's stdout until a full line arrives, for at most ten seconds.
std::string ReadLine(int fd) {
    std::string line;
    for (int waited = 0; waited < 100 && line.find('\n') == std::string::npos; ++waited) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    return line;
}

int WaitExit(pid_t pid) {
    for (int waited = 0; waited < 100; ++waited) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -2;
}

// The server program on a fresh data folder, its standard output and error on pipes.
struct Running {
    pid_t pid = 0;
    int out = -1, err = -1;
    ~Running() {
        if (out >= 0) close(out);
        if (err >= 0) close(err);
    }
    std::string Errors() const {
        std::string said;
        char buf[512];
        for (ssize_t n; (n = read(err, buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
        return said;
    }
};

bool Spawn(const std::filesystem::path& binary, const std::filesystem::path& data, const std::string& listen,
           const std::vector<std::string>& extra, Running& running) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> args = {binary.string(), "--listen", listen, "--data", data.string(),
                                     "--question-bank", FixtureBank().string(), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const bool spawned = posix_spawn(&running.pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    running.out = out[0];
    running.err = err[0];
    return spawned;
}

TEST(ServerProcess, AnnouncesItsAddressAndStopsOnSignals) {
    const auto binary = ServerBinary();
    if (binary.empty() || !std::filesystem::exists(binary)) GTEST_SKIP() << "qilaa-server not built";
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir data;
        Running server;
        ASSERT_TRUE(Spawn(binary, data.Path(), "127.0.0.1:0", {}, server));
        const std::string line = ReadLine(server.out);
        EXPECT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
        EXPECT_NE(line.find("/api/\n"), std::string::npos) << line;
        kill(server.pid, sig);
        EXPECT_EQ(WaitExit(server.pid), 0);
    }
}

// The sandbox hands out any of its accounts for the asking: on an address others can
// reach, the server says so as it starts; on loopback, and with the sandbox off, it
// stays quiet.
TEST(ServerProcess, WarnsWhenTheSandboxIsOnAnAddressOthersCanReach) {
    const auto binary = ServerBinary();
    if (binary.empty() || !std::filesystem::exists(binary)) GTEST_SKIP() << "qilaa-server not built";
    struct Case {
        std::string listen;
        bool sandbox, warns;
    } cases[] = {{"0.0.0.0:0", true, true}, {"127.0.0.1:0", true, false}, {"0.0.0.0:0", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listen + (c.sandbox ? " --sandbox" : ""));
        TempDir data;
        Running server;
        ASSERT_TRUE(Spawn(binary, data.Path(), c.listen, c.sandbox ? std::vector<std::string>{"--sandbox"}
                                                                   : std::vector<std::string>{},
                          server));
        // The address is announced after the warning would have been written.
        EXPECT_NE(ReadLine(server.out).find("listening on"), std::string::npos);
        kill(server.pid, SIGTERM);
        EXPECT_EQ(WaitExit(server.pid), 0);
        const std::string said = server.Errors();
        EXPECT_EQ(said.find("anyone who reaches this address can sign in as any sandbox account") != std::string::npos,
                  c.warns)
            << said;
    }
}

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// One request on a connection of its own; the reply (empty body and 0 on failure).
http::response<http::string_body> PostOnce(std::uint16_t port, const std::string& target, const Fields& fields) {
    boost::asio::io_context ioc;
    tcp::socket socket(ioc);
    boost::beast::error_code ec;
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), ec);
    http::response<http::string_body> res;
    if (ec) return res;
    timeval tv{20, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    http::request<http::string_body> req{http::verb::post, target, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/x-www-form-urlencoded");
    req.body() = "a=b&" + FormEncode(fields);
    req.prepare_payload();
    http::write(socket, req, ec);
    boost::beast::flat_buffer buffer;
    if (!ec) http::read(socket, buffer, res, ec);
    return res;
}

std::uint16_t PortOf(const std::string& announced) {
    const auto colon = announced.rfind(':');
    return static_cast<std::uint16_t>(std::atoi(announced.c_str() + colon + 1));
}

// A save held in its commit (the test holds a lock on the saves' table in the shared
// database) when SIGTERM arrives: new connections are refused at once, the save is still
// answered and kept, and the process then exits 0.
TEST(ServerProcess, ASignalWaitsForTheRequestUnderWayThenExitsCleanly) {
    const auto binary = ServerBinary();
    if (binary.empty() || !std::filesystem::exists(binary)) GTEST_SKIP() << "qilaa-server not built";
    if (std::getenv("QILAA_TEST_POSTGRES") == nullptr)
        GTEST_SKIP() << "no throw-away PostgreSQL to hold a save in (run through scripts/with-services)";
    TempDir data;
    const auto where = TestStoreLocation(data);
    Running server;
    ASSERT_TRUE(Spawn(binary, data.Path(), "127.0.0.1:0", {"--database", where.databaseUrl}, server));
    const std::string line = ReadLine(server.out);
    ASSERT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line << server.Errors();
    const std::uint16_t port = PortOf(line.substr(0, line.find("/api/")));
    const auto login = nlohmann::json::parse(
        PostOnce(port, "/api/player/login_with_custom_id.php", {{"GameId", "parvel_trip"}, {"CustomId", "drained"}}).body(),
        nullptr, false);
    ASSERT_TRUE(login.is_object() && login.contains("Token")) << login.dump();

    // Declared first so that on a failure the lock goes (with its holder) before the
    // save's answer is waited for.
    std::future<http::response<http::string_body>> save;
    std::string error;
    auto holder = server::PgConnection::Connect(where.databaseUrl, error);
    auto watcher = server::PgConnection::Connect(where.databaseUrl, error);
    ASSERT_TRUE(holder && watcher) << error;
    ASSERT_TRUE(holder->Run("BEGIN").Ok());
    ASSERT_TRUE(holder->Run("LOCK TABLE cloud_saves IN EXCLUSIVE MODE").Ok());
    const Fields fields{{"GameId", "parvel_trip"}, {"Token", login["Token"].get<std::string>()},
                        {"Value", R"({"int":{"v":1}})"}, {"Ver", "0"}, {"SaveKey", "drain-1"}};
    save = std::async(std::launch::async, [port, fields] { return PostOnce(port, "/api/sync/save.php", fields); });
    // The save has reached the database and waits there.
    bool waiting = false;
    for (int i = 0; i < 500 && !waiting; ++i) {
        auto r = watcher->Run(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND query LIKE '%cloud_saves%'");
        waiting = r.Ok() && r.Text(0, 0) != "0";
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(waiting) << "the save never reached the database";

    kill(server.pid, SIGTERM);
    bool refused = false;
    for (int i = 0; i < 500 && !refused; ++i) {
        boost::asio::io_context ioc;
        tcp::socket late(ioc);
        boost::beast::error_code ec;
        late.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), ec);
        refused = ec == boost::asio::error::connection_refused;
        if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(refused) << "a draining server went on accepting connections";
    EXPECT_EQ(save.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "answered before its commit";

    ASSERT_TRUE(holder->Run("COMMIT").Ok());
    const auto answered = save.get();
    EXPECT_EQ(answered.result_int(), 200) << answered.body();
    const auto reply = nlohmann::json::parse(answered.body(), nullptr, false);
    EXPECT_FALSE(reply.value("isError", true)) << answered.body();
    EXPECT_EQ(WaitExit(server.pid), 0);
    EXPECT_EQ(StoredText(where, "SELECT save_key FROM cloud_saves"), "drain-1");
}

}  // namespace
}  // namespace servertest
