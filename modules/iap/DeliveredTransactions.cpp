/*
 * Keeps the transaction ids as a JSON array of strings in one preferences value, oldest first,
 * which is read and parsed afresh on each call.
 */
#include "modules/iap/DeliveredTransactions.h"

#include <string>
#include <vector>

#include "modules/core/TovaroPrefs.h"
#include "platform/Json.h"

namespace Tovaro::IAP {

namespace {

// Text that does not parse or is not an array counts as an empty list, and entries that are not
// strings are skipped.
std::vector<std::string> Read() {
    std::vector<std::string> ids;
    const auto parsed = platform::ParseJson(TovaroPrefs::GetString(DeliveredTransactions::Key));
    if (!parsed || !parsed->is_array()) return ids;
    for (const auto& id : *parsed)
        if (id.is_string()) ids.push_back(id.get<std::string>());
    return ids;
}

}  // namespace

bool DeliveredTransactions::Contains(std::string_view transactionID) {
    for (const std::string& id : Read())
        if (id == transactionID) return true;
    return false;
}

void DeliveredTransactions::Remember(std::string_view transactionID) {
    std::vector<std::string> ids = Read();
    ids.emplace_back(transactionID);
    // Drops from the front: with 101 ids, the oldest one goes and the latest 100 stay.
    if (ids.size() > Kept) ids.erase(ids.begin(), ids.end() - static_cast<std::ptrdiff_t>(Kept));
    platform::Json list = platform::Json::array();
    for (const std::string& id : ids) list.push_back(id);
    TovaroPrefs::SetString(Key, list.dump());
}

}  // namespace Tovaro::IAP
