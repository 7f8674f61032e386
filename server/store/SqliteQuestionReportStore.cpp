/*
 * Keeps players' reports about questions, one row per account and question, and lists them with
 * the most reported questions first. Report and ListReports both go through the shared database_,
 * one by its Write and the other by its Read. The work inside those callbacks leaves any SQLite
 * error text in a local string, which the method turns into a logged StoreError through Fail once
 * the call returns.
 */
#include "server/store/SqliteQuestionReportStore.h"

#include "server/Log.h"

namespace server {
namespace {

// A second report by the same account on the same question overwrites the reason and time instead
// of adding a row. The conflict target needs a unique index on (account_id, question_id).
constexpr std::string_view kInsert =
    "INSERT INTO question_reports(account_id, question_id, reason, reported_at) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(account_id, question_id) DO UPDATE SET reason = excluded.reason, "
    "reported_at = excluded.reported_at";
// With three reports on question 7, three on 9 and one on 2, the rows come as 7, 9, 2: the
// question id breaks the tie and keeps each question's reports together.
constexpr std::string_view kList =
    "SELECT r.account_id, r.question_id, r.reason, r.reported_at FROM question_reports r "
    "JOIN (SELECT question_id, COUNT(*) AS n FROM question_reports GROUP BY question_id) c "
    "ON c.question_id = r.question_id ORDER BY c.n DESC, r.question_id, r.reported_at, r.account_id";

}  // namespace

Expected<std::unique_ptr<SqliteQuestionReportStore>> SqliteQuestionReportStore::Open(
    const std::filesystem::path& file) {
    auto database = SqliteDatabase::Open(file);
    if (!database) return StoreError{database.Error()};
    return Open(std::move(*database));
}

std::unique_ptr<SqliteQuestionReportStore> SqliteQuestionReportStore::Open(std::shared_ptr<SqliteDatabase> database) {
    return std::unique_ptr<SqliteQuestionReportStore>(new SqliteQuestionReportStore(std::move(database)));
}

StoreError SqliteQuestionReportStore::Fail(std::string_view what, const std::string& reason) {
    std::string message = std::string(what) + ": " + reason;
    Log::Error("question report storage: " + message);
    return StoreError{std::move(message)};
}

Expected<Done> SqliteQuestionReportStore::Report(const QuestionReport& report) {
    std::string reason;
    const bool committed = database_->Write([&](SqliteDb& db) {
        StatementUse insert(db.Prepared(kInsert));
        insert->Bind(1, report.accountId)
            .Bind(2, std::int64_t{report.questionId})
            .Bind(3, std::string_view(report.reason))
            .Bind(4, report.reportedAt);
        if (insert->Step() == SQLITE_DONE) return true;
        // Read at once, on the connection that failed, since a later call there may replace the
        // message.
        reason = db.LastError();
        return false;
    });
    if (!reason.empty()) return Fail("store question report", reason);
    if (!committed) return Fail("store question report", "the report could not be committed");
    return Done{};
}

Expected<std::vector<QuestionReport>> SqliteQuestionReportStore::ListReports() {
    std::string reason;
    auto out = database_->Read([&](SqliteDb& db) {
        StatementUse list(db.Prepared(kList));
        std::vector<QuestionReport> rows;
        int rc;
        while ((rc = list->Step()) == SQLITE_ROW)
            rows.push_back(QuestionReport{list->Int(0), static_cast<int>(list->Int(1)), list->Text(2), list->Int(3)});
        // Stopping on anything but SQLITE_DONE means the list is incomplete, so the rows read so
        // far are dropped below.
        if (rc != SQLITE_DONE) reason = db.LastError();
        return rows;
    });
    if (!reason.empty()) return Fail("list question reports", reason);
    return out;
}

}  // namespace server
