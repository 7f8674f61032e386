#include "server/store/SqliteQuestionReportStore.h"

#include "server/Log.h"
#include "server/store/GameDatabase.h"

namespace server {

Expected<std::unique_ptr<SqliteQuestionReportStore>> SqliteQuestionReportStore::Open(
    const std::filesystem::path& file) {
    std::unique_ptr<SqliteQuestionReportStore> s(new SqliteQuestionReportStore());
    std::string error;
    if (!OpenGameDatabase(s->db_, file, error)) return StoreError{file.string() + ": " + error};
    s->insert_ = Statement(s->db_.Handle(),
        "INSERT INTO question_reports(account_id, question_id, reason, reported_at) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(account_id, question_id) DO UPDATE SET reason = excluded.reason, "
        "reported_at = excluded.reported_at");
    s->list_ = Statement(s->db_.Handle(),
        "SELECT r.account_id, r.question_id, r.reason, r.reported_at FROM question_reports r "
        "JOIN (SELECT question_id, COUNT(*) AS n FROM question_reports GROUP BY question_id) c "
        "ON c.question_id = r.question_id ORDER BY c.n DESC, r.question_id, r.reported_at, r.account_id");
    if (!s->insert_.Valid() || !s->list_.Valid()) return StoreError{file.string() + ": " + s->db_.LastError()};
    return s;
}

StoreError SqliteQuestionReportStore::Fail(std::string_view what) {
    std::string message = std::string(what) + ": " + db_.LastError();
    Log::Error("question report storage: " + message);
    return StoreError{std::move(message)};
}

Expected<Done> SqliteQuestionReportStore::Report(const QuestionReport& report) {
    std::lock_guard lock(mutex_);
    StatementUse insert(insert_);
    insert->Bind(1, report.accountId)
        .Bind(2, std::int64_t{report.questionId})
        .Bind(3, std::string_view(report.reason))
        .Bind(4, report.reportedAt);
    if (insert->Step() != SQLITE_DONE) return Fail("store question report");
    return Done{};
}

Expected<std::vector<QuestionReport>> SqliteQuestionReportStore::ListReports() {
    std::lock_guard lock(mutex_);
    StatementUse list(list_);
    std::vector<QuestionReport> out;
    int rc;
    while ((rc = list->Step()) == SQLITE_ROW) {
        out.push_back(QuestionReport{list->Int(0), static_cast<int>(list->Int(1)), list->Text(2), list->Int(3)});
    }
    if (rc != SQLITE_DONE) return Fail("list question reports");
    return out;
}

}  // namespace server
