#pragma once
// Keeps a running server's question bank in step with its folder: looks at the files
// every so often and serves them anew once they changed, and reloads at once when the
// operator asks (SIGHUP). A bank with problems is refused, its problems logged, and the
// bank served before stays.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "server/model/QuestionBankSource.h"

namespace server {

class BankWatch {
public:
    // `every` zero: only ReloadNow reloads.
    BankWatch(QuestionBankSource& source, std::chrono::milliseconds every);
    ~BankWatch();
    BankWatch(const BankWatch&) = delete;
    BankWatch& operator=(const BankWatch&) = delete;

    // Loads the folder now; false (and the problems logged) when it was refused.
    bool ReloadNow();

private:
    bool Report(const std::optional<BankProblems>& problems);
    void Loop(std::chrono::milliseconds every);

    QuestionBankSource& source_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server
