#pragma once
// `qilaa-server check-bank`: loads the question bank, runs the editorial check on it and
// prints a summary per category; with a data folder it also lists the players' reports.
#include <filesystem>
#include <iosfwd>

#include "server/model/BankCheck.h"

#include "server/store/StoreSet.h"

namespace server {

// Exit code 0 when the bank loads and passes every check, 1 otherwise.
// With `reports` naming a data folder or database, it also lists the players' question reports.
int RunCheckBank(const std::filesystem::path& bank, const StoreLocation& reports, std::ostream& out,
                 std::ostream& err, const BankCheckOptions& options = {});

}  // namespace server
