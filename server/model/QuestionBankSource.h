#pragma once
// The question bank a server answers from: an immutable snapshot that is replaced whole
// when the operator changes the bank's files, without a restart. A request holds the
// snapshot it started with to its end, so a change never pauses or splits a request; a
// changed bank with problems is refused and the one served before stays.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/model/QuestionBank.h"

namespace server {

class QuestionBankSource {
public:
    // Serves `bank`, loaded from `folder` (empty: a fixed bank, never reloaded).
    explicit QuestionBankSource(QuestionBank bank, std::filesystem::path folder = {});

    std::shared_ptr<const QuestionBank> Current() const { return current_.load(); }

    // Loads the folder again and serves it; on problems keeps the bank served now and
    // returns them.
    std::optional<BankProblems> Reload();
    // Reload, when any *.json file of the folder was added, removed or changed (its size or
    // modification time) since the last load; false when nothing changed.
    bool ReloadIfChanged(std::optional<BankProblems>& problems);

private:
    // The folder's files as names, sizes and modification times.
    std::vector<std::string> Stamp() const;

    std::filesystem::path folder_;
    std::mutex reloadMutex_;
    std::vector<std::string> stamp_;  // of the folder as last loaded (or tried)
    std::atomic<std::shared_ptr<const QuestionBank>> current_;
};

}  // namespace server
