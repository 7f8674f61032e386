#pragma once
// Players' question reports in a PostgreSQL database shared by several server processes.
#include <memory>

#include "server/store/PostgresDatabase.h"
#include "server/store/QuestionReportStore.h"

namespace server {

class PostgresQuestionReportStore final : public QuestionReportStore {
public:
    explicit PostgresQuestionReportStore(std::shared_ptr<PostgresDatabase> database)
        : database_(std::move(database)) {}

    Expected<Done> Report(const QuestionReport& report) override;
    Expected<std::vector<QuestionReport>> ListReports() override;

private:
    std::shared_ptr<PostgresDatabase> database_;
};

}  // namespace server
