// The qilaa-server program itself: it announces its address once it accepts connections
// and exits cleanly on SIGTERM and SIGINT.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "ServerTestSupport.h"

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

}  // namespace
}  // namespace servertest
