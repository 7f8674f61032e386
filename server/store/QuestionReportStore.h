#pragma once
// Players' reports of questions they think wrong, kept for the operator to review.
// Kept apart from Storage so that it can move to another database on its own.
// Implementations are thread-safe.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Expected.h"

namespace server {

// The reasons a player can give.
inline constexpr std::string_view kReportReasons[] = {"wrong_answer", "unclear", "offensive", "other"};

struct QuestionReport {
    std::int64_t accountId = 0;
    int questionId = 0;
    std::string reason;
    std::int64_t reportedAt = 0;
};

class QuestionReportStore {
public:
    virtual ~QuestionReportStore() = default;

    // A player's report of a question replaces their earlier one of the same question.
    virtual Expected<Done> Report(const QuestionReport& report) = 0;
    // Every report, most reported question first, then by question id and time.
    virtual Expected<std::vector<QuestionReport>> ListReports() = 0;
};

}  // namespace server
