#pragma once
// The sandbox store's record of purchases the player approved that the game has not yet
// acknowledged. It lives in one JSON file, rewritten whole (beside and renamed over) on
// every change, so a purchase approved just before the game was closed or killed is
// delivered again when the store next starts, as a real store does.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Expected.h"

namespace platform::sandbox {

struct PendingPurchase {
    std::string transactionID;
    std::string productID;
};

class PurchaseLedger {
public:
    // Kept in memory only.
    PurchaseLedger() = default;
    // The ledger in this file; a missing file is an empty ledger. A file that cannot be
    // read as one is moved aside (so nothing written later replaces what it held) and
    // the error names both files.
    static Expected<PurchaseLedger> Open(std::filesystem::path file);

    const std::vector<PendingPurchase>& Pending() const { return pending_; }
    bool Contains(std::string_view transactionID) const;
    // Each change is on disk when it returns, unless the error says otherwise (the
    // ledger in memory has the change either way).
    Expected<void> Add(PendingPurchase purchase);
    Expected<void> Remove(std::string_view transactionID);

    const std::filesystem::path& File() const { return file_; }

private:
    Expected<void> Write() const;

    std::filesystem::path file_;
    std::vector<PendingPurchase> pending_;
};

}  // namespace platform::sandbox
