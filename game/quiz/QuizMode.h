#pragma once
// The kinds of quiz match and the castle challenge's variants, with the names the
// backend knows them by.
#include <string_view>

enum class QuizMode { PersonalChallange = 0, OnlineChallange = 1 };

enum class CastleChallengeType { Normal = 0, Time = 1, AllCorrect = 2 };

constexpr std::string_view QuizModeName(QuizMode mode) {
    return mode == QuizMode::OnlineChallange ? "OnlineChallange" : "PersonalChallange";
}

constexpr std::string_view CastleChallengeTypeName(CastleChallengeType type) {
    switch (type) {
        case CastleChallengeType::Time: return "Time";
        case CastleChallengeType::AllCorrect: return "AllCorrect";
        case CastleChallengeType::Normal: break;
    }
    return "Normal";
}
