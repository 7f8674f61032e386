#pragma once
// A speech cloud beside a player's card: it shows one emoji picture or one message text
// at a time, popping up as it does.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/online/EmojisDefinitions.h"

class EmojisCloudUI : public engine::Component {
public:
    engine::Handle<engine::ui::Image> EmojiImage;
    engine::Handle<engine::ui::Text> EmojiText;
    engine::Handle<engine::ui::RectTransform> Rect;
    engine::Handle<engine::ui::ClipPlayer> Anim;

    // Shows the picture (the text hidden) and plays the appearance animation.
    void ViewEmoji(const EmojisDefinition& definition, bool FromPlayer);
    // Shows the text (the picture hidden) and plays the appearance animation.
    void ViewMessage(const MessagesDefinition& definition, bool FromPlayer);
    void Hide();
    bool IsShown() const;

private:
    void Appear();
};
