/*
 * Compares a sorted list of file marks with the one kept from the last load attempt and, when they
 * differ, builds a whole new bank before swapping the shared pointer. The mutex guards the stamp
 * and the loading, while readers take the pointer without it. An empty folder turns both reload
 * paths off.
 */
#include "server/model/QuestionBankSource.h"

#include <algorithm>

namespace server {

QuestionBankSource::QuestionBankSource(QuestionBank bank, std::filesystem::path folder)
    : folder_(std::move(folder)), current_(std::make_shared<const QuestionBank>(std::move(bank))) {
    if (!folder_.empty()) stamp_ = Stamp();
}

std::vector<std::string> QuestionBankSource::Stamp() const {
    std::vector<std::string> stamp;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        if (entry.path().extension() != ".json") continue;
        // The error_code overloads give a file that vanishes during the walk an error value
        // instead of throwing.
        std::error_code fileError;
        const auto size = entry.file_size(fileError);
        const auto changed = entry.last_write_time(fileError).time_since_epoch().count();
        stamp.push_back(entry.path().filename().string() + "|" + std::to_string(size) + "|" + std::to_string(changed));
    }
    if (ec) stamp.push_back("unreadable: " + ec.message());
    // Directory order is unspecified, and unsorted lists could differ with no file changed.
    std::sort(stamp.begin(), stamp.end());
    return stamp;
}

std::optional<BankProblems> QuestionBankSource::Reload() {
    if (folder_.empty()) return BankProblems{{"this bank was not loaded from a folder"}};
    std::lock_guard lock(reloadMutex_);
    // Taken before the load, so an edit made while loading shows up in the next comparison. It is
    // kept after a failed load too, so ReloadIfChanged leaves a broken bank alone until its files
    // change again.
    stamp_ = Stamp();
    auto loaded = QuestionBank::Load(folder_);
    if (auto* problems = std::get_if<BankProblems>(&loaded)) return std::move(*problems);
    current_.store(std::make_shared<const QuestionBank>(std::move(std::get<QuestionBank>(loaded))));
    return std::nullopt;
}

bool QuestionBankSource::ReloadIfChanged(std::optional<BankProblems>& problems) {
    if (folder_.empty()) return false;
    {
        // Reload locks this same non-recursive mutex, so the scope must end before it is called.
        std::lock_guard lock(reloadMutex_);
        if (Stamp() == stamp_) return false;
    }
    problems = Reload();
    return true;
}

}  // namespace server
