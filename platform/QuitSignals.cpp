/*
 * Blocks SIGINT and SIGTERM and reads them from a signalfd; a negative fd_ means setup failed, and
 * then the destructor and Take do nothing.
 */
#include "platform/QuitSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Log.h"

namespace platform {

QuitSignals::QuitSignals() {
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &quit, &previous_) != 0) {
        Log::Warning("cannot block the quit signals; they end the process at once");
        return;
    }
    // Comes after the blocking, since an unblocked signal would take its default action instead of
    // waiting here.
    fd_ = signalfd(-1, &quit, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        Log::Warning("cannot watch the quit signals ({}); they end the process at once", std::strerror(errno));
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    if (fd_ < 0) return;
    close(fd_);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

std::optional<int> QuitSignals::Take() {
    if (fd_ < 0) return std::nullopt;
    signalfd_siginfo info{};
    // With nothing pending the nonblocking read fails at once; two different pending signals take
    // two calls.
    if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return std::nullopt;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace platform
