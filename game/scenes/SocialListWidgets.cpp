/*
 * Builds common pieces of the social lists from the general widget recipes, then corrects their
 * placement for a card or a screen edge. Each function adds its objects to the parent it is given
 * and returns the part that the caller goes on to fill or adjust.
 */
#include "game/scenes/SocialListWidgets.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/scenes/MenuWidgets.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

ui::Image& SocialListWidgets::Avatar(engine::GameObject& parent, float size, float right) {
    auto& image = Widgets::Avatar(parent, "Avatar", size, palette::Panel);
    // The returned image lies two levels below the avatar's outer object, and it is that outer
    // object which is placed. A change to the nesting in Widgets::Avatar would move the wrong
    // object here.
    image.Owner().Parent()->Parent()->GetComponent<ui::RectTransform>()->Place({1, 0.5f}, {size, size}, {-right, 0})
        .SetPivot({1, 0.5f});
    return image;
}

ui::ScrollView& SocialListWidgets::ScrollArea(engine::GameObject& parent, const std::string& name, float top,
                                              float bottom) {
    auto& viewport = Widgets::Rect(parent, name);
    viewport.GetComponent<ui::RectTransform>()->Stretch(style::kMargin, bottom, style::kMargin, top);
    auto& scroll = viewport.AddComponent<ui::ScrollView>();
    scroll.SetWheelStep(90);
    auto& content = Widgets::Rect(viewport, "Content");
    scroll.SetContent(content.GetComponent<ui::RectTransform>());
    return scroll;
}

engine::GameObject& SocialListWidgets::CornerButton(engine::GameObject& parent, const std::string& name,
                                                    const std::string& caption, std::function<void()> action) {
    auto& button = MenuWidgets::ActionButton(parent, name, caption, style::kPanel, std::move(action), style::kFontHeading);
    // The corner radius of 28 set below is half of 56, which makes the button a circle; the two
    // must change together.
    button.Owner().GetComponent<ui::RectTransform>()->Place({0, 1}, {56, 56}, {style::kMargin, -8}).SetPivot({0, 1});
    if (auto* image = button.Owner().GetComponent<ui::Image>()) image->SetCornerRadius(28);
    return button.Owner();
}
