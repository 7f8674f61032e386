/*
 * Resets the linked helps on OnMatchInitialize by writing both flags directly, then calling
 * OnHelpEnabled, which reads canUse for the badge; an empty handle is skipped.
 */
#include "game/quiz/QuestionHelpScript.h"

#include "game/quiz/QuizManager.h"

void QuestionHelpScript::Start() {
    if (QuizManager* quiz = QuizManager::Instance.Get())
        matchInitialize_ = quiz->OnMatchInitialize.Add([this] { resetQuizHelp(); });
}

void QuestionHelpScript::resetQuizHelp() {
    auto reset = [](QuestionHelpItem* help) {
        if (!help) return;
        help->isEnabled = true;
        help->canUse = true;
        help->OnHelpEnabled();
    };
    reset(FiftyFifty.Get());
    reset(ChangeQuestion.Get());
}
