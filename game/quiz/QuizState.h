#pragma once
// What the quiz keeps between its scenes for one run: the mode and castle variant of the
// match being entered, the question on screen and the questions fetched and not yet
// shown. A service of the running engine, so each new engine (each test) starts empty.
#include <deque>

#include "game/quiz/QuizMode.h"
#include "modules/baas/QuestionRecords.h"

struct QuizState {
    QuizMode Mode = QuizMode::PersonalChallange;
    ::CastleChallengeType CastleChallengeType = ::CastleChallengeType::Normal;
    Tovaro::BaaS::QuestionResult CurrentQuestion;
    // Fetched and not yet shown, in arrival order; outlives the scene.
    std::deque<Tovaro::BaaS::QuestionResult> QuestionsQueue;
};
