#pragma once
// Lays out the quiz screen that every quiz mode's scene shows — the two counters, the
// time bar with the remaining seconds, the question, four answer buttons and the two
// help buttons — and attaches the quiz screen, the helps and (unless asked not to) the
// quiz manager with the game's colours and sounds.
#include <string>

#include "engine/GameObject.h"

class QuizManager;
class QuizScriptUI;
class QuestionHelpScript;

struct QuizScreenOptions {
    // Captions over the two counters; their meaning depends on the mode.
    std::string bestRecordCaption = "أفضل نتيجة";
    std::string currentScoreCaption = "النتيجة";
    bool fiftyFifty = true;
    bool changeQuestion = true;
    bool withQuizManager = true;
};

struct QuizScreenParts {
    engine::GameObject* root = nullptr;
    QuizScriptUI* screen = nullptr;
    QuizManager* quiz = nullptr;  // null when built without one
    QuestionHelpScript* helps = nullptr;
};

class QuizScreen {
public:
    static constexpr const char* FiftyFiftyCaption = "حذف إجابتين";
    static constexpr const char* ChangeQuestionCaption = "تغيير السؤال";

    // The screen as a child "QuizScreen" of parent, filling it.
    static QuizScreenParts Build(engine::GameObject& parent, const QuizScreenOptions& options = {});
    // The game's clips for the match: music, ticking, answers, fanfare, options, helps.
    static void UseGameSounds(QuizManager& quiz);
};
