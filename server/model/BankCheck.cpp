/*
 * Checks the content of a question bank and returns a report of problem lines and per-category
 * counts. Checker goes through the questions one by one for counts, wording and repeated options,
 * then compares questions with each other, and last judges each category from the counts gathered.
 * A problem found adds a line to the shared report and does not stop the run.
 */
#include "server/model/BankCheck.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "server/http/Utf8.h"
#include "server/model/ArabicText.h"

namespace server {
namespace {

std::string Id(const Question& q) { return "id " + std::to_string(q.id); }

bool HasEasternDigits(std::string_view text) {
    for (char32_t c : CodePoints(text)) {
        if ((c >= U'٠' && c <= U'٩') || (c >= U'۰' && c <= U'۹')) return true;
    }
    return false;
}

// A text of symbols only ("@", "%") normalises to nothing and is compared as written.
std::string Key(const std::string& text) {
    // Texts such as "!" and "؟" both normalise to nothing; without the fall-back they would share
    // one empty key and count as repeats.
    std::string key = NormaliseArabic(text);
    return key.empty() ? text : key;
}

class Checker {
public:
    Checker(const QuestionBank& bank, const BankCheckOptions& options) : bank_(bank), options_(options) {}

    // Categories needs the counts that Summary collects, so it comes after the loop. The report is
    // moved out at the end, so a Checker serves for one run.
    BankCheckReport Run() {
        for (const auto& q : bank_.Questions()) {
            Summary(q);
            Texts(q);
            Options(q);
        }
        NearDuplicates();
        Categories();
        return std::move(report_);
    }

private:
    void Problem(std::string line) { report_.problems.push_back(std::move(line)); }

    void Summary(const Question& q) {
        // The size before the push is the new entry's index. An index is kept, not a pointer,
        // because growing the vector may move its entries.
        auto [it, fresh] = categoryIndex_.emplace(q.category, report_.categories.size());
        if (fresh) report_.categories.push_back(CategorySummary{q.category});
        auto& c = report_.categories[it->second];
        ++c.count;
        ++c.levels[static_cast<int>(q.level)];
        ++c.positions[static_cast<std::size_t>(q.correct)];
    }

    void Text(const Question& q, const char* what, const std::string& text, std::size_t limit) {
        if (text.find("  ") != std::string::npos) Problem(Id(q) + ": " + what + " has a double space: " + text);
        if (HasEasternDigits(text)) Problem(Id(q) + ": " + what + " uses Eastern digits; write 0-9: " + text);
        // Counted in code points, so an Arabic letter is one although it takes two bytes; vowel
        // marks count as well.
        if (CodePointCount(text) > limit)
            Problem(Id(q) + ": " + what + " longer than " + std::to_string(limit) + " characters: " + text);
    }

    void Texts(const Question& q) {
        Text(q, "question", q.text, options_.maxQuestionChars);
        constexpr std::string_view kMark = "؟";
        // The size test comes first: on a shorter text the subtraction would wrap and compare
        // would throw.
        if (q.text.size() < kMark.size() || q.text.compare(q.text.size() - kMark.size(), kMark.size(), kMark) != 0)
            Problem(Id(q) + ": question must end with ؟");
        for (const auto& o : q.options) Text(q, "option", o, options_.maxOptionChars);
    }

    // Loading refuses byte-equal options; this catches the same answer written twice
    // with other vowel marks, hamza or punctuation.
    void Options(const Question& q) {
        std::map<std::string, std::size_t> seen;
        for (std::size_t i = 0; i < q.options.size(); ++i) {
            auto [it, fresh] = seen.emplace(Key(q.options[i]), i);
            if (fresh) continue;
            // Either copy may be the right one: with options 0 and 2 alike and 0 correct, the
            // repeat is found at 2 but still reported as the right answer.
            const bool answer = static_cast<int>(i) == q.correct || static_cast<int>(it->second) == q.correct;
            Problem(Id(q) + ": " + (answer ? "the right answer \"" : "option \"") + q.options[i] +
                    "\" is repeated as another option");
        }
    }

    // Same normalised text anywhere, or very alike texts with the same right answer.
    void NearDuplicates() {
        const auto& all = bank_.Questions();
        std::vector<std::string> texts;
        texts.reserve(all.size());
        std::unordered_map<std::string, std::size_t> byText;
        std::unordered_map<std::string, std::vector<std::size_t>> byAnswer;
        for (std::size_t i = 0; i < all.size(); ++i) {
            texts.push_back(Key(all[i].text));
            if (auto [it, fresh] = byText.emplace(texts[i], i); !fresh) {
                Problem(Id(all[i]) + ": same question as " + Id(all[it->second]) + " once normalised: " + all[i].text);
                // A repeat stays out of the answer groups, so later questions are compared with
                // its first copy only.
                continue;
            }
            auto& group = byAnswer[Key(all[i].options[static_cast<std::size_t>(all[i].correct)])];
            for (std::size_t j : group) {
                const double alike = WordOverlap(texts[i], texts[j]);
                if (alike < options_.similarity) continue;
                char percent[8];
                std::snprintf(percent, sizeof percent, "%.0f%%", alike * 100);
                Problem(Id(all[i]) + ": nearly the same question as " + Id(all[j]) + " (" + percent +
                        " of the words, same answer): " + all[i].text + " / " + all[j].text);
            }
            group.push_back(i);
        }
    }

    void Categories() {
        for (const auto& c : report_.categories) {
            if (c.count < options_.categoryMinimum)
                Problem("category " + c.name + ": " + std::to_string(c.count) + " questions, fewer than the minimum " +
                        std::to_string(options_.categoryMinimum));
            // In a small category a single question moves the shares too much to judge them.
            if (c.count < options_.positionJudgedFrom) continue;
            for (std::size_t p = 0; p < c.positions.size(); ++p) {
                const double share = static_cast<double>(c.positions[p]) / static_cast<double>(c.count);
                // Four positions share evenly at 0.25 each. With 16 of 40 right options at index 0
                // the share is 0.40, off by 0.15, which a tolerance of 0.10 would report.
                if (std::fabs(share - 0.25) <= options_.positionTolerance) continue;
                char line[96];
                std::snprintf(line, sizeof line, "right option at index %zu in %.1f%% of its questions (want 25%% ± %.0f%%)",
                              p, share * 100, options_.positionTolerance * 100);
                Problem("category " + c.name + ": " + line);
            }
        }
    }

    const QuestionBank& bank_;
    const BankCheckOptions& options_;
    BankCheckReport report_;
    std::unordered_map<std::string, std::size_t> categoryIndex_;
};

}  // namespace

// An empty bank gives an empty report: categories are known only from their questions, so one
// without questions is not reported as below the minimum.
BankCheckReport CheckBankContent(const QuestionBank& bank, const BankCheckOptions& options) {
    return Checker(bank, options).Run();
}

}  // namespace server
