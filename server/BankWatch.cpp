/*
 * A background thread checks the source at intervals, while ReloadNow loads on the caller's
 * thread; both pass the outcome to Report for logging.
 */
#include "server/BankWatch.h"

#include "server/Log.h"

namespace server {

BankWatch::BankWatch(QuestionBankSource& source, std::chrono::milliseconds every) : source_(source) {
    if (every.count() > 0) thread_ = std::thread([this, every] { Loop(every); });
}

BankWatch::~BankWatch() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the loop cannot miss the wake-up between testing the flag and
        // going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool BankWatch::Report(const std::optional<BankProblems>& problems) {
    if (!problems) {
        Log::Info("question bank reloaded: serving {} questions", source_.Current()->Size());
        return true;
    }
    std::string text = "the changed question bank has problems; still serving the bank loaded before:";
    for (const auto& line : problems->lines) text += "\n  " + line;
    Log::Error(text);
    return false;
}

bool BankWatch::ReloadNow() { return Report(source_.Reload()); }

void BankWatch::Loop(std::chrono::milliseconds every) {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, every, [this] { return stopping_; })) {
        // Unlocked during the reload so the destructor can set the flag meanwhile; its join still
        // waits for the reload to finish.
        lock.unlock();
        std::optional<BankProblems> problems;
        if (source_.ReloadIfChanged(problems)) Report(problems);
        lock.lock();
    }
}

}  // namespace server
