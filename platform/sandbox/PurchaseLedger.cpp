/*
 * Loads and saves a list of transaction and product IDs kept as a JSON object with one "pending"
 * array. Open checks the shape of the text before it hands out a ledger. Add and Remove then
 * change the list in memory first and go through Write, which puts out the whole list again. A
 * call that changes nothing returns success without touching the disk.
 */
#include "platform/sandbox/PurchaseLedger.h"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "platform/Json.h"
#include "platform/PrivateFile.h"

namespace platform::sandbox {

Expected<PurchaseLedger> PurchaseLedger::Open(std::filesystem::path file) {
    PurchaseLedger ledger;
    ledger.file_ = std::move(file);
    const std::optional<std::string> text = ReadPrivateFile(ledger.file_);
    // The empty ledger keeps its path, so the first Add has somewhere to write.
    if (!text) return ledger;
    std::string error;
    const auto parsed = ParseJson(*text, &error);
    bool ok = parsed && parsed->is_object() && parsed->contains("pending") && (*parsed)["pending"].is_array();
    if (ok) {
        for (const Json& p : (*parsed)["pending"]) {
            if (!p.is_object() || !p.contains("transactionID") || !p["transactionID"].is_string() ||
                !p.contains("productID") || !p["productID"].is_string()) {
                ok = false;
                break;
            }
            ledger.pending_.push_back({p["transactionID"].get<std::string>(), p["productID"].get<std::string>()});
        }
    }
    // Entries read before a bad one are dropped with the local ledger; a partial list would
    // replace the full one at the next write.
    if (ok) return ledger;
    const std::filesystem::path aside = ledger.file_.string() + ".unreadable-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    std::filesystem::rename(ledger.file_, aside, ec);
    return Error{"the purchase ledger " + ledger.file_.string() + " is not one (" +
                 (error.empty() ? "unexpected contents" : error) + "); " +
                 (ec ? "it could not be moved aside: " + ec.message() : "moved aside to " + aside.string())};
}

bool PurchaseLedger::Contains(std::string_view transactionID) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](auto& p) { return p.transactionID == transactionID; });
}

Expected<void> PurchaseLedger::Add(PendingPurchase purchase) {
    if (Contains(purchase.transactionID)) return {};
    pending_.push_back(std::move(purchase));
    return Write();
}

Expected<void> PurchaseLedger::Remove(std::string_view transactionID) {
    if (std::erase_if(pending_, [&](auto& p) { return p.transactionID == transactionID; }) == 0) return {};
    return Write();
}

Expected<void> PurchaseLedger::Write() const {
    // A ledger without a path has nothing to write and reports success.
    if (file_.empty()) return {};
    Json list = Json::array();
    for (const PendingPurchase& p : pending_)
        list.push_back(Json{{"transactionID", p.transactionID}, {"productID", p.productID}});
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    return WritePrivateFile(file_, Json{{"pending", list}}.dump());
}

}  // namespace platform::sandbox
