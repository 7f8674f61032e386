// qilaa-server: the game's reference backend. Serves until SIGINT or SIGTERM (SIGHUP
// reloads the question bank), or runs one of the operator's commands (see --help).
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <string>
#include <vector>

#include "server/Server.h"
#include "server/cli/CommandLine.h"
#include "server/store/Sqlite.h"

int main(int argc, char** argv) {
    // Blocked before any worker starts, so every thread inherits the mask and only the
    // main thread's sigwait ever receives the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    server::PrepareSqliteForServer();

    std::vector<std::string> args(argv + 1, argv + argc);
    return server::RunCommandLine(args, std::cout, std::cerr, [&](server::Server& running) {
        int received = 0;
        while (sigwait(&stopSignals, &received) == 0 && received == SIGHUP) running.ReloadQuestionBank();
    });
}
