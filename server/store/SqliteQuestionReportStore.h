#pragma once
// Question reports in the server's SQLite file, on the SqliteDatabase the process shares
// (the table is made by the shared migrations).
#include <filesystem>
#include <memory>

#include "server/store/QuestionReportStore.h"
#include "server/store/SqliteDatabase.h"

namespace server {

class SqliteQuestionReportStore final : public QuestionReportStore {
public:
    // Opens the database file (creating it and its schema when needed).
    static Expected<std::unique_ptr<SqliteQuestionReportStore>> Open(const std::filesystem::path& file);
    // Works on a database the process shares between its stores.
    static std::unique_ptr<SqliteQuestionReportStore> Open(std::shared_ptr<SqliteDatabase> database);

    Expected<Done> Report(const QuestionReport& report) override;
    Expected<std::vector<QuestionReport>> ListReports() override;

private:
    explicit SqliteQuestionReportStore(std::shared_ptr<SqliteDatabase> database) : database_(std::move(database)) {}
    static StoreError Fail(std::string_view what, const std::string& reason);

    std::shared_ptr<SqliteDatabase> database_;
};

}  // namespace server
