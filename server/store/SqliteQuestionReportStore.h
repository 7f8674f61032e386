#pragma once
// Question reports in the server's SQLite file, on a connection of their own (the table
// is made by the shared migrations).
#include <filesystem>
#include <memory>
#include <mutex>

#include "server/store/QuestionReportStore.h"
#include "server/store/Sqlite.h"

namespace server {

class SqliteQuestionReportStore final : public QuestionReportStore {
public:
    // Opens the database file (creating it and its schema when needed).
    static Expected<std::unique_ptr<SqliteQuestionReportStore>> Open(const std::filesystem::path& file);

    Expected<Done> Report(const QuestionReport& report) override;
    Expected<std::vector<QuestionReport>> ListReports() override;

private:
    SqliteQuestionReportStore() = default;
    StoreError Fail(std::string_view what);

    std::mutex mutex_;
    SqliteDb db_;
    Statement insert_, list_;
};

}  // namespace server
