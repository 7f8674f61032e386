#pragma once
// The chooser's icons: one button per emoji or message. Each adds its own OnClick to
// its button when it wakes and raises OnChosen with its value, which the panel that made
// it listens to.
#include <cstddef>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/online/EmojisDefinitions.h"

class PanelEmojiOrMessageIcon : public engine::Component {
public:
    engine::Handle<engine::ui::Button> Button;

    virtual void OnClick() = 0;

protected:
    void Awake() override;
};

class PanelEmojiIcon : public PanelEmojiOrMessageIcon {
public:
    using EmojisEnum = ::EmojisEnum;

    EmojisEnum Emoji = EmojisEnum::Wink;
    engine::Handle<engine::ui::Image> Image;
    engine::Event<EmojisEnum> OnChosen;

    void OnClick() override { OnChosen(Emoji); }

    // The icon of the index-th emoji on the chooser's emoji page (a grid of three a row).
    static PanelEmojiIcon& Create(engine::GameObject& page, std::size_t index, const EmojisDefinition& definition);
};

class PanelMessageIcon : public PanelEmojiOrMessageIcon {
public:
    using MessagesEnum = ::MessagesEnum;

    MessagesEnum Message = MessagesEnum::Excelent;
    engine::Handle<engine::ui::Text> Text;
    engine::Event<MessagesEnum> OnChosen;

    void OnClick() override { OnChosen(Message); }

    // The button of the index-th message on the chooser's message page (one a row).
    static PanelMessageIcon& Create(engine::GameObject& page, std::size_t index, const MessagesDefinition& definition);
};
