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

TEST(ServerProcess, AnnouncesItsAddressAndStopsOnSignals) {
    const auto binary = ServerBinary();
    if (binary.empty() || !std::filesystem::exists(binary)) GTEST_SKIP() << "qilaa-server not built";
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir data;
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string bank = FixtureBank().string(), dir = data.Path().string();
        std::vector<std::string> args = {binary.string(), "--listen",      "127.0.0.1:0", "--data", dir,
                                         "--question-bank", bank,          "--quiet"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);

        const std::string line = ReadLine(out[0]);
        EXPECT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
        EXPECT_NE(line.find("/api/\n"), std::string::npos) << line;
        kill(pid, sig);
        EXPECT_EQ(WaitExit(pid), 0);
        close(out[0]);
    }
}

}  // namespace
}  // namespace servertest
