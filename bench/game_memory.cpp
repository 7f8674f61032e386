// Resident memory of the real game: the qilaa program beside this bench, started with
// automation in a profile of its own, brought to the main scene and left running a few
// seconds; the counters are its VmRSS and VmHWM in MB. Headless always; in a window too
// when a display is there (xvfb-run works).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Resolves the running executable's own link, so the result does not depend on the working
// directory. If the link cannot be read, read_symlink gives an empty path instead of throwing and
// the result is the bare name.
std::filesystem::path Beside(const char* name) {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / name;
}

// Finds the status line that starts with key and converts its kB figure to MB: "VmRSS:  204800 kB"
// gives 200. strtod skips the blanks after the key and stops at the unit. A process that is gone,
// or a key that is not listed, gives -1.
double StatusMb(pid_t pid, std::string_view key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr) / 1024;
    }
    return -1;
}

// One answer line from the game, within a bound.
bool ReadLine(int fd, std::string& line, int boundSeconds) {
    line.clear();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    char c = 0;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the deadline be checked while the game stays silent. A
        // timeout and an interrupted poll both just go round again.
        if (::poll(&p, 1, 100) <= 0) continue;
        // One byte at a time, so nothing after the newline is taken from the pipe. A read of 0
        // means the game closed its output, which ends the wait before the bound.
        if (::read(fd, &c, 1) != 1) return false;
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

void RunGame(benchmark::State& state, bool headless) {
    const auto binary = Beside("qilaa");
    if (!std::filesystem::exists(binary)) {
        state.SkipWithError("no qilaa program beside this bench (build the qilaa target)");
        for (auto _ : state) {
        }
        return;
    }
    if (!headless && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        state.SkipWithError("no display (run under xvfb-run for the window figure)");
        for (auto _ : state) {
        }
        return;
    }
    // mkdtemp replaces the X's in place, so this has to be a writable string; from then on dir
    // holds the real folder name.
    std::string dir = (std::filesystem::temp_directory_path() / "qilaa-memory-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    double rss = -1;
    double hwm = -1;
    // Kept until after the loop, so that the temporary folder is removed before the failure is
    // reported.
    std::string failure;
    for (auto _ : state) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            failure = "pipe failed";
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            // execv needs the closing null pointer, and the entries point into strings that the
            // forked child has its own copy of.
            std::vector<const char*> argv{binary.c_str(), "--automation"};
            if (headless) argv.push_back("--headless");
            argv.push_back(nullptr);
            ::execv(binary.c_str(), const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        const std::string command = "wait-scene main 20\n";
        std::string answer;
        // A failed fork gives pid -1, and a short write counts as not sent; both skip the wait for
        // an answer.
        const bool sent = pid > 0 && ::write(in[1], command.data(), command.size()) ==
                                         static_cast<ssize_t>(command.size());
        if (sent && ReadLine(out[0], answer, 30) && answer.find("\"ok\":true") != std::string::npos) {
            // A few seconds on the main scene: its pictures, sounds and caches settle.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            // Both figures have to be read while the game still runs: VmRSS is what is resident
            // now, VmHWM the peak so far.
            rss = StatusMb(pid, "VmRSS:");
            hwm = StatusMb(pid, "VmHWM:");
        } else {
            failure = "the game did not reach the main scene: " + answer;
        }
        ::close(in[1]);  // end of input: the game quits
        ::close(out[0]);
        if (pid > 0) {
            int status = 0;
            // waitpid gives 0 while the game is still running, so it gets up to 100 waits of 100
            // ms, about 10 s, to quit by itself.
            for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // Gives 0 only if the game is still running. If the loop above already reaped it, the
            // call fails with -1 and nothing is killed.
            if (::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["VmRSS_MB"] = rss;
    state.counters["VmHWM_MB"] = hwm;
}

void BM_GameHeadless(benchmark::State& state) { RunGame(state, true); }
void BM_GameWindow(benchmark::State& state) { RunGame(state, false); }

// One iteration is enough, since the result is in the memory counters; the time shown is mostly
// the fixed waits.
BENCHMARK(BM_GameHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
