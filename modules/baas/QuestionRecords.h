#pragma once
// Request and result records of the question fetch (one quiz question with its options)
// and of a player's report of a question.
#include <cstdint>
#include <string>
#include <vector>

#include "modules/baas/Request.h"
#include "modules/baas/Result.h"

namespace Tovaro::BaaS {

struct GetQuestionsRequest : request {
    int32_t Order = 0;
    std::string Ids;  // comma-separated; an ordinary fetch sends it empty
    std::string Mode;
    std::string ChallengeType;
};

// A player's report of a question they think wrong. Reason is one of "wrong_answer",
// "unclear", "offensive" or "other"; the reply has no fields of its own.
struct ReportQuestionRequest : request {
    int32_t QuestionId = 0;
    std::string Reason = "wrong_answer";
};

struct QuestionResult : result {
    static constexpr std::string_view TypeName = "QuestionResult";

    int32_t Id = 0;
    std::string Question;
    std::vector<std::string> Options;
    int32_t Correct = 0;  // index into Options
    std::string Level;    // "H" hard, "M" medium, anything else easy

    void Read(JsonFields& f) {
        result::Read(f);
        f("Id", Id)("Question", Question)("Options", Options)("Correct", Correct)("Level", Level);
    }
};

struct GetQuestionsResult : result {
    static constexpr std::string_view TypeName = "GetQuestionsResult";

    std::vector<QuestionResult> Questions;

    void Read(JsonFields& f) {
        result::Read(f);
        f("Questions", Questions);
    }
};

}  // namespace Tovaro::BaaS
