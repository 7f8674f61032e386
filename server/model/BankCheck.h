#pragma once
// The operator's editorial check of a loaded question bank, beyond what loading already
// refuses: near-duplicate questions, an option repeated inside a question, the right
// option's position skewed within a category, categories too small to play for long,
// and texts that do not fit the phone's question body and option buttons.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "server/model/QuestionBank.h"

namespace server {

struct BankCheckOptions {
    // Questions every category must hold.
    std::size_t categoryMinimum = 80;
    // Largest gap allowed between a position's share of a category's right options and
    // a quarter; judged only in categories of at least positionJudgedFrom questions.
    double positionTolerance = 0.05;
    std::size_t positionJudgedFrom = 12;
    // Two questions with the same right answer count as near-duplicates when the
    // longer text holds at least this share of the shorter one's words (WordOverlap).
    double similarity = 0.9;
    // The phone wraps question text at 25 characters a line; past this it no longer fits
    // the question body, and options past their limit overflow the button.
    std::size_t maxQuestionChars = 90;
    std::size_t maxOptionChars = 30;
};

struct CategorySummary {
    std::string name;
    std::size_t count = 0;
    std::array<std::size_t, 3> levels{};     // easy, medium, hard
    std::array<std::size_t, 4> positions{};  // right option at index 0..3
};

struct BankCheckReport {
    std::vector<CategorySummary> categories;  // in order of first appearance
    std::vector<std::string> problems;        // "id N: ..." or "category X: ..."
};

BankCheckReport CheckBankContent(const QuestionBank& bank, const BankCheckOptions& options = {});

}  // namespace server
