#pragma once
// SIGINT and SIGTERM as requests to quit, read when the caller looks instead of in a
// signal handler: while an instance lives the two are blocked for the thread that made
// it (and every thread started after) and wait in a signalfd. Make it before any thread
// starts, so that no thread takes the signal's default action.
#include <csignal>
#include <optional>

namespace platform {

class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal that arrived since the last look, if any; never waits.
    std::optional<int> Take();
    // False when the signals could not be set up (they then keep their default action).
    bool Watching() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    sigset_t previous_{};
};

}  // namespace platform
