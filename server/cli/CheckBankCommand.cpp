/*
 * Loads a question bank, checks its content and prints the outcome, with the players' reports
 * after it when a store is named. RunCheckBank drives the steps: a folder that is missing or does
 * not load ends the run at once, while failed content checks only set the exit code, so the
 * summary and the reports are still printed. Results go to out and problems to err.
 */
#include "server/cli/CheckBankCommand.h"

#include <cstdio>
#include <ostream>
#include <variant>

#include "server/model/QuestionBank.h"

namespace server {
namespace {

// An empty whole gives "0%" instead of dividing by zero. Each share is rounded by itself, so three
// equal levels print 33% each and add up to 99.
std::string Percent(std::size_t part, std::size_t whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return text;
}

void PrintSummary(const BankCheckReport& report, std::ostream& out) {
    out << "count    E    M    H      0    1    2    3   category\n";
    std::size_t total = 0;
    std::array<std::size_t, 3> levels{};
    std::array<std::size_t, 4> positions{};
    for (const auto& c : report.categories) {
        // Only the numbers go through the fixed buffer; the category name is streamed after it, so
        // a long name cannot be cut off.
        char row[96];
        std::snprintf(row, sizeof row, "%5zu %4zu %4zu %4zu   %4zu %4zu %4zu %4zu   ", c.count, c.levels[0], c.levels[1],
                      c.levels[2], c.positions[0], c.positions[1], c.positions[2], c.positions[3]);
        out << row << c.name << "\n";
        total += c.count;
        for (std::size_t i = 0; i < 3; ++i) levels[i] += c.levels[i];
        for (std::size_t i = 0; i < 4; ++i) positions[i] += c.positions[i];
    }
    out << total << " questions in " << report.categories.size() << " categories (" << levels[0] << " easy "
        << Percent(levels[0], total) << ", " << levels[1] << " medium " << Percent(levels[1], total) << ", "
        << levels[2] << " hard " << Percent(levels[2], total) << "); right option at 0/1/2/3: " << positions[0]
        << "/" << positions[1] << "/" << positions[2] << "/" << positions[3] << "\n";
}

int ListReports(const QuestionBank& bank, const StoreLocation& where, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // Applies to the file database only: with a database URL the folder is not looked at. Passing
    // ec makes a failed lookup count as "not there" instead of throwing.
    if (where.databaseUrl.empty() && !std::filesystem::exists(where.dataDir / "qilaa.db", ec)) {
        err << "qilaa-server: there is no database in " << where.dataDir.string() << "\n";
        return 1;
    }
    auto stores = OpenStores(where);
    if (!stores) {
        err << "qilaa-server: cannot open the database: " << stores.Error() << "\n";
        return 1;
    }
    auto reports = stores->questionReports->ListReports();
    if (!reports) {
        err << "qilaa-server: " << reports.Error() << "\n";
        return 1;
    }
    out << "\n" << reports->size() << " question report(s)\n";
    int current = 0;
    // A heading is printed whenever the question id changes, so reports on 5, 5, 9 give two
    // headings. One heading per question depends on the store listing a question's reports
    // together.
    for (const auto& r : *reports) {
        if (r.questionId != current) {
            current = r.questionId;
            const Question* q = bank.Find(r.questionId);
            out << "question " << r.questionId << ": " << (q ? q->text : "(no longer in the bank)") << "\n";
        }
        out << "  player " << r.accountId << " at " << r.reportedAt << ": " << r.reason << "\n";
    }
    return 0;
}

}  // namespace

int RunCheckBank(const std::filesystem::path& folder, const StoreLocation& reports, std::ostream& out,
                 std::ostream& err, const BankCheckOptions& options) {
    std::error_code missing;
    if (!std::filesystem::exists(folder, missing)) {
        err << "qilaa-server: the question bank folder " << folder.string()
            << " does not exist; give the folder of the question files with --question-bank PATH\n";
        return 1;
    }
    auto loaded = QuestionBank::Load(folder);
    // Load answers either the bank or its list of problems, so std::get below cannot throw once
    // this branch has returned.
    if (auto* problems = std::get_if<BankProblems>(&loaded)) {
        err << "qilaa-server: the question bank " << folder.string() << " has problems:\n";
        for (const auto& line : problems->lines) err << "  " << line << "\n";
        return 1;
    }
    const auto& bank = std::get<QuestionBank>(loaded);
    const auto report = CheckBankContent(bank, options);
    out << "question bank " << folder.string() << "\n";
    PrintSummary(report, out);
    int code = 0;
    if (!report.problems.empty()) {
        err << "qilaa-server: the question bank " << folder.string() << " fails the check (" << report.problems.size()
            << " problem(s)):\n";
        for (const auto& line : report.problems) err << "  " << line << "\n";
        code = 1;
    }
    // Runs even when the check has failed, and can only raise the code to 1, never reset it to 0.
    // With neither a folder nor a URL the reports are skipped.
    if ((!reports.dataDir.empty() || !reports.databaseUrl.empty()) && ListReports(bank, reports, out, err) != 0)
        code = 1;
    return code;
}

}  // namespace server
