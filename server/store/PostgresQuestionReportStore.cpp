/*
 * Keeps one report per player and question, and lists the reports with the most reported questions
 * first. Both methods run a single statement on a pooled connection and turn a failure into a
 * StoreError.
 */
#include "server/store/PostgresQuestionReportStore.h"

#include "server/store/PostgresStorage.h"

namespace server {

// A player who reports the same question again replaces the earlier reason and time, so repeating
// a report does not raise the question's count.
Expected<Done> PostgresQuestionReportStore::Report(const QuestionReport& report) {
    auto r = database_->With([&](PgConnection& c) {
        return c.Exec("INSERT INTO question_reports(account_id, question_id, reason, reported_at) "
                      "VALUES($1, $2, $3, $4) ON CONFLICT(account_id, question_id) DO UPDATE SET "
                      "reason = excluded.reason, reported_at = excluded.reported_at",
                      {report.accountId, report.questionId, std::string_view(report.reason), report.reportedAt});
    });
    if (!r.Ok()) return PgFailure("question report storage", "store question report", r.Error());
    return Done{};
}

// The subquery counts the reports per question and the join puts that count beside each of them. A
// question with 3 reports comes before one with 1; on equal counts question_id keeps a question's
// reports together, oldest first. No reports gives an empty list.
Expected<std::vector<QuestionReport>> PostgresQuestionReportStore::ListReports() {
    auto r = database_->With([&](PgConnection& c) {
        return c.Exec("SELECT r.account_id, r.question_id, r.reason, r.reported_at FROM question_reports r "
                      "JOIN (SELECT question_id, COUNT(*) AS n FROM question_reports GROUP BY question_id) c "
                      "ON c.question_id = r.question_id "
                      "ORDER BY c.n DESC, r.question_id, r.reported_at, r.account_id");
    });
    if (!r.Ok()) return PgFailure("question report storage", "list question reports", r.Error());
    std::vector<QuestionReport> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back(QuestionReport{r.Int(i, 0), static_cast<int>(r.Int(i, 1)), r.Text(i, 2), r.Int(i, 3)});
    return out;
}

}  // namespace server
