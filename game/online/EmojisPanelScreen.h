#pragma once
// Lays out the emoji and message feature of a match scene: the bar with its two buttons
// and the chooser above it (both under `parent`, at its lower left corner by default),
// and a speech cloud hanging below each player's card. The clouds are children of the
// cards, so build the cards after the widgets the clouds should cover.
#include "engine/GameObject.h"
#include "game/online/EmojisAndMessagesPanelUI.h"
#include "game/online/EmojisAndMessagesUI.h"

struct EmojisPanelParts {
    EmojisAndMessagesPanelUI* panel = nullptr;
    EmojisAndMessagesUI* bar = nullptr;
};

class EmojisPanelScreen {
public:
    EmojisPanelScreen() = delete;

    static EmojisPanelParts Build(engine::GameObject& parent, engine::GameObject& myCard,
                                  engine::GameObject& opponentCard);
    // One cloud under card (its tail on the given side).
    static EmojisCloudUI& Cloud(engine::GameObject& card, const char* name, bool tailRight);
};
