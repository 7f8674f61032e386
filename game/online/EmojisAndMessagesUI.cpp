/*
 * Forwards the bar's two buttons to the chooser panel, doing nothing while the panel handle is
 * empty, and switches its own object off at Start in PersonalChallange mode.
 */
#include "game/online/EmojisAndMessagesUI.h"

#include "engine/GameObject.h"
#include "game/online/EmojisAndMessagesPanelUI.h"
#include "game/quiz/QuizManager.h"

void EmojisAndMessagesUI::Start() {
    if (QuizManager::Mode() == QuizMode::PersonalChallange) Owner().SetActive(false);
}

void EmojisAndMessagesUI::ClickedOnEmojisIcon() {
    if (auto* panel = Panel.Get()) panel->ShowEmojis();
}

void EmojisAndMessagesUI::ClickedOnMessageIcon() {
    if (auto* panel = Panel.Get()) panel->ShowMessages();
}
