/*
 * Builds the chooser's buttons, emojis in a grid and messages in a list, and puts on each a
 * component that remembers its value. The index alone decides a button's place on the page. Create
 * fills the Button handle after adding the component, and Awake reads it to hook up the click.
 */
#include "game/online/PanelEmojiOrMessageIcon.h"

#include <string>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

namespace {

// Steps from one button to the next, gaps included: an emoji cell is 96 - 8 = 88 wide and a
// message button 64 - 8 = 56 high.
constexpr float kEmojiCell = 96;
constexpr float kEmojiSize = 76;
constexpr float kMessageRow = 64;

}  // namespace

void PanelEmojiOrMessageIcon::Awake() {
    // The handle is read only here, so a button assigned after waking gets no click handler from
    // this component.
    if (auto* button = Button.Get()) button->OnClick.Add([this] { OnClick(); }, *this);
}

PanelEmojiIcon& PanelEmojiIcon::Create(engine::GameObject& page, std::size_t index, const EmojisDefinition& definition) {
    // Three a row from the right, as Arabic reads.
    const float column = static_cast<float>(index % 3);
    const float row = static_cast<float>(index / 3);
    auto& cell = Widgets::Panel(page, "Emoji_" + std::string(NameOf(definition.Icon)), style::kPanelDark, 20);
    // Index 0 lands in the right column at x = 96, y = -4. Index 4 is column 1 of row 1, so x = 0
    // and y = -96 - 4 = -100.
    cell.GetComponent<ui::RectTransform>()
        ->Place({0.5f, 1}, {kEmojiCell - 8, kEmojiCell - 8}, {(1 - column) * kEmojiCell, -row * kEmojiCell - 4})
        .SetPivot({0.5f, 1});
    auto& button = cell.AddComponent<ui::Button>();
    auto& picture = Widgets::Rect(cell, cell.Name() + "Image");
    picture.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {kEmojiSize, kEmojiSize});
    auto& image = picture.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false);
    image.SetPicture(definition.Sprite).SetPreserveAspect(true);
    auto& icon = cell.AddComponent<PanelEmojiIcon>();
    icon.Button = engine::Handle<ui::Button>(&button);
    icon.Emoji = definition.Icon;
    icon.Image = engine::Handle<ui::Image>(&image);
    return icon;
}

PanelMessageIcon& PanelMessageIcon::Create(engine::GameObject& page, std::size_t index,
                                           const MessagesDefinition& definition) {
    auto& button = Widgets::Button(page, "Message_" + std::string(NameOf(definition.Icon)), definition.Text,
                                   style::kOption, style::kFontBody);
    // Anchored to both top corners, so the button follows the page's width less 24. Index 2 hangs
    // at -2 * 64 - 4 = -132.
    button.Owner().GetComponent<ui::RectTransform>()
        ->SetAnchors({0, 1}, {1, 1})
        .SetPivot({0.5f, 1})
        .SetSizeDelta({-24, kMessageRow - 8})
        .SetAnchoredPosition({0, -static_cast<float>(index) * kMessageRow - 4});
    auto* caption = Widgets::Caption(button.Owner());
    if (caption) caption->SetColor(style::kOptionText);
    auto& icon = button.Owner().AddComponent<PanelMessageIcon>();
    icon.Button = engine::Handle<ui::Button>(&button);
    icon.Message = definition.Icon;
    icon.Text = engine::Handle<ui::Text>(caption);
    return icon;
}
