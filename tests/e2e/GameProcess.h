#pragma once
// The real qilaa program as a child process, driven through its automation commands: one
// command line in, one JSON answer line out. Its profile lives in a temporary
// XDG_DATA_HOME of its own; standard error goes to a file beside it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace e2e {

// The qilaa binary of this build tree: beside this test program.
inline std::filesystem::path QilaaBinary() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path() / "qilaa";
}

inline std::filesystem::path MakeTempDir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

class GameProcess {
public:
    struct Options {
        std::vector<std::string> args;
        std::filesystem::path dataHome;  // XDG_DATA_HOME of the child
        bool keepDisplay = false;        // leave DISPLAY / WAYLAND_DISPLAY as they are
    };

    explicit GameProcess(Options options) : options_(std::move(options)) {}
    ~GameProcess() { Kill(); }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts the program; false with Error() when it could not be spawned.
    bool Start() {
        int in[2], out[2];
        // Close-on-exec: the child keeps only the ends duplicated onto its 0 and 1.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return Fail("pipe");
        stderrFile_ = options_.dataHome / "stderr.txt";

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, stderrFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string_view v(*e);
            if (v.starts_with("XDG_DATA_HOME=")) continue;
            if (!options_.keepDisplay && (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
                                          v.starts_with("SDL_VIDEODRIVER=")))
                continue;
            env.emplace_back(v);
        }
        env.push_back("XDG_DATA_HOME=" + options_.dataHome.string());
        env.push_back("SDL_AUDIODRIVER=dummy");

        const std::string binary = QilaaBinary().string();
        std::vector<std::string> argv{binary};
        argv.insert(argv.end(), options_.args.begin(), options_.args.end());
        std::vector<char*> cargv, cenv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);

        launched_ = std::chrono::steady_clock::now();
        const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        if (rc != 0) {
            pid_ = -1;
            return Fail("posix_spawn " + binary + ": " + std::to_string(rc));
        }
        return true;
    }

    // Sends one command and reads its answer; none when the program closed its output
    // or gave no answer within the bound.
    std::optional<nlohmann::json> Send(const std::string& command, int boundSeconds = 120) {
        const std::string line = command + "\n";
        if (::write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            Fail("write to the game: " + command);
            return std::nullopt;
        }
        auto answer = ReadLine(boundSeconds);
        if (!answer) {
            Fail("no answer to \"" + command + "\"");
            return std::nullopt;
        }
        auto json = nlohmann::json::parse(*answer, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            Fail("standard output carried a line that is not a JSON answer: " + *answer);
            return std::nullopt;
        }
        transcript_ += command + "\n  -> " + answer->substr(0, 300) + "\n";
        return json;
    }

    // The answer of a command that must succeed, or an object with "ok": false.
    nlohmann::json Must(const std::string& command, int boundSeconds = 120) {
        auto answer = Send(command, boundSeconds);
        if (!answer) return {{"ok", false}, {"error", error_}};
        return *answer;
    }

    // Closes standard input and waits for the exit; the exit code, or -1.
    int Finish(int boundSeconds = 60) {
        if (toChild_ >= 0) {
            ::close(toChild_);
            toChild_ = -1;
        }
        return Wait(boundSeconds);
    }

    int Wait(int boundSeconds) {
        if (pid_ < 0) return exitCode_;
        for (int i = 0; i < boundSeconds * 20; ++i) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exitCode_;
            }
            // Block on the child's output closing rather than spinning.
            if (fromChild_ >= 0) {
                pollfd p{fromChild_, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0) {
                    char buf[4096];
                    if (::read(fromChild_, buf, sizeof buf) <= 0) {
                        ::close(fromChild_);
                        fromChild_ = -1;
                    }
                }
            } else {
                ::poll(nullptr, 0, 50);
            }
        }
        Kill();
        return -1;
    }

    // Sends a signal to the running game.
    bool Signal(int signal) { return pid_ > 0 && ::kill(pid_, signal) == 0; }

    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (toChild_ >= 0) ::close(toChild_);
        if (fromChild_ >= 0) ::close(fromChild_);
        toChild_ = fromChild_ = -1;
    }

    double SecondsSinceLaunch() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - launched_).count();
    }
    std::string Stderr() const {
        std::ifstream in(stderrFile_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const std::string& Error() const { return error_; }
    // Every command and the start of its answer, for failure messages.
    const std::string& Transcript() const { return transcript_; }
    // Everything the program wrote to standard output that was not yet read as answers.
    std::string Stdout(int boundSeconds = 5) {
        std::string all;
        while (auto line = ReadLine(boundSeconds)) all += *line + "\n";
        return all;
    }

private:
    std::optional<std::string> ReadLine(int boundSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
        while (true) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            if (fromChild_ < 0) return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fromChild_, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return std::nullopt;
            char buf[4096];
            const ssize_t n = ::read(fromChild_, buf, sizeof buf);
            if (n <= 0) {
                ::close(fromChild_);
                fromChild_ = -1;
                continue;
            }
            buffer_.append(buf, static_cast<std::size_t>(n));
        }
    }

    bool Fail(std::string what) {
        error_ = std::move(what);
        return false;
    }

    Options options_;
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int exitCode_ = -1;
    std::string buffer_;
    std::string error_;
    std::string transcript_;
    std::filesystem::path stderrFile_;
    std::chrono::steady_clock::time_point launched_;
};

}  // namespace e2e
