/*
 * Builds the widgets for the emoji and message feature and wires them together. Build first hangs
 * a cloud on each card, then makes the chooser with its two pages and the bar below it, and last
 * the panel component that receives handles to all of them. A press travels from the button
 * through the bar component to the panel, which opens the page. The returned pointers are not
 * owning; the components belong to the scene objects.
 */
#include "game/online/EmojisPanelScreen.h"

#include <functional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "engine/ui/Text.h"
#include "game/online/OnlineArt.h"
#include "game/ui/GameSounds.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;
using engine::GameObject;

namespace {

constexpr ui::Vec2 kCloudSize{190, 142};
constexpr float kBarButton = 64;
constexpr ui::Vec2 kChooserSize{320, 340};

using engine::MakeHandle;

// Makes one round button at distance x from the bar's left edge, centred vertically. The anchor
// and the pivot share the same point, so x is the gap to the button's own left side.
ui::Button& BarButton(GameObject& bar, const char* name, float x, std::function<void()> click) {
    auto& button = Widgets::Button(bar, name, "", style::kPanel, style::kFontSmall);
    button.Owner().GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {kBarButton, kBarButton}, {x, 0}).SetPivot(
        {0, 0.5f});
    // Half the side length, 32 of 64, rounds the square into a circle.
    button.Owner().GetComponent<ui::Image>()->SetCornerRadius(kBarButton / 2);
    button.OnClick.Add(std::move(click), button);
    return button;
}

}  // namespace

EmojisCloudUI& EmojisPanelScreen::Cloud(GameObject& card, const char* name, bool tailRight) {
    auto& cloud = Widgets::Rect(card, name);
    // Hanging below the card's lower edge, its tail reaching up over it.
    cloud.GetComponent<ui::RectTransform>()->Place({0.5f, 0}, kCloudSize, {0, 30}).SetPivot({0.5f, 1});
    cloud.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false)
        .SetPicture(OnlineArt::Get(tailRight ? OnlineArt::CloudRight : OnlineArt::CloudLeft));
    auto& anim = cloud.AddComponent<ui::ClipPlayer>("Pop");
    // The cloud's body is below its tail: 34 of its 150 units from the top.
    auto& picture = Widgets::Rect(cloud, std::string(name) + "Emoji");
    // At a height of 142 the tail takes about 32 units (142 × 34 / 150), so the margins of 40 here
    // and 36 for the text keep both clear of it.
    picture.GetComponent<ui::RectTransform>()->Stretch(20, 14, 20, 40);
    auto& image = picture.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false);
    image.SetPreserveAspect(true);
    auto& text = Widgets::Label(cloud, std::string(name) + "Text", "", style::kFontBody, style::kOptionText);
    text.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle).SetWrap(true);
    text.Owner().GetComponent<ui::RectTransform>()->Stretch(14, 10, 14, 36);

    // Picture and text occupy the same area, which works because the view methods show one and
    // hide the other.
    auto& ui = cloud.AddComponent<EmojisCloudUI>();
    ui.EmojiImage = MakeHandle(image);
    ui.EmojiText = MakeHandle(text);
    ui.Rect = MakeHandle(*cloud.GetComponent<ui::RectTransform>());
    ui.Anim = MakeHandle(anim);
    return ui;
}

EmojisPanelParts EmojisPanelScreen::Build(GameObject& parent, GameObject& myCard, GameObject& opponentCard) {
    // The tails point to opposite sides: right for the player's cloud, left for the opponent's.
    auto& mine = Cloud(myCard, "MyCloudImage", true);
    auto& theirs = Cloud(opponentCard, "OpponentCloudImage", false);

    // The chooser: a page of emojis, a page of messages, over the bar.
    auto& wrapper = Widgets::Panel(parent, "Wrapper", style::kPanel);
    // The vertical offset is 16 + 64 + 12 = 92, which puts the chooser 12 units above the top of
    // the bar.
    wrapper.GetComponent<ui::RectTransform>()->Place({0, 0}, kChooserSize, {16, 16 + kBarButton + 12}).SetPivot({0, 0});
    auto& emojis = Widgets::Rect(wrapper, "EmojisPanel");
    emojis.GetComponent<ui::RectTransform>()->Stretch(8, 8, 8, 8);
    auto& messages = Widgets::Rect(wrapper, "MessagesPanel");
    messages.GetComponent<ui::RectTransform>()->Stretch(8, 8, 8, 8);

    auto& bar = Widgets::Rect(parent, "EmojisAndMessagesUI");
    // Two buttons of 64 and a gap of 12 make a width of 140; the second button therefore starts at
    // 76.
    bar.GetComponent<ui::RectTransform>()->Place({0, 0}, {2 * kBarButton + 12, kBarButton}, {16, 16}).SetPivot({0, 0});
    auto& barUI = bar.AddComponent<EmojisAndMessagesUI>();
    // The click handlers capture this handle instead of a reference, so a click that comes after
    // the component is gone does nothing.
    engine::Handle<EmojisAndMessagesUI> self(&barUI);
    auto& emojiButton = BarButton(bar, "ClickedOnEmojisIcon", 0, [self] {
        if (auto* b = self.Get()) b->ClickedOnEmojisIcon();
    });
    auto& face = Widgets::Rect(emojiButton.Owner(), "EmojisIconFace");
    face.GetComponent<ui::RectTransform>()->Stretch(10, 10, 10, 10);
    face.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false)
        .SetPicture(OnlineArt::Emoji(NameOf(EmojisEnum::BigSmile)))
        .SetPreserveAspect(true);
    auto& messageButton = BarButton(bar, "ClickedOnMessageIcon", kBarButton + 12, [self] {
        if (auto* b = self.Get()) b->ClickedOnMessageIcon();
    });
    auto& bubble = Widgets::Rect(messageButton.Owner(), "MessageIconBubble");
    bubble.GetComponent<ui::RectTransform>()->Stretch(8, 8, 8, 6);
    bubble.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false)
        .SetPicture(OnlineArt::Get(OnlineArt::CloudRight))
        .SetPreserveAspect(true);
    auto& dots = Widgets::Label(bubble, "MessageIconDots", "...", style::kFontBody, style::kOptionText);
    dots.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    dots.Owner().GetComponent<ui::RectTransform>()->Stretch(0, 0, 0, 8);

    // The component sits on an object of its own rather than on the wrapper, because HidePanel
    // deactivates the wrapper while this component still has to show clouds and run their hide
    // timers.
    auto& panel = parent.CreateChild("EmojisAndMessagesPanelUI").AddComponent<EmojisAndMessagesPanelUI>();
    panel.Wrapper = wrapper.GetHandle();
    panel.EmojisPanel = emojis.GetHandle();
    panel.MessagesPanel = messages.GetHandle();
    panel.MyCloudImage = MakeHandle(mine);
    panel.OpponentCloudImage = MakeHandle(theirs);
    panel.CloudClip = GameSounds::Get(GameSounds::CloudPop);
    // CreateIcons makes one icon for each entry of these lists, so an empty list would leave its
    // page blank.
    panel.EmojisDefinitions = DefaultEmojisDefinitions();
    panel.MessagesDefinitions = DefaultMessagesDefinitions();
    // The bar is created before the panel, so the link can be set only now; until then its buttons
    // find no panel and do nothing.
    barUI.Panel = MakeHandle(panel);
    return {&panel, &barUI};
}
