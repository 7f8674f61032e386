/*
 * Implements the shared layout recipes on top of Widgets. Band and Cell do the positioning,
 * measuring downwards from the parent's top edge, and Line is a label placed with Band. NumberCard
 * and BadgeRow build small groups of widgets and return the number's text, so that the caller can
 * keep it and update it later.
 */
#include "game/scenes/MenuWidgets.h"

#include "engine/ui/Image.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

namespace {

// Reuses the rectangle an object already has and adds one otherwise, so Band and Cell accept bare
// objects as well as finished widgets.
ui::RectTransform& RectOf(engine::GameObject& o) {
    if (auto* r = o.GetComponent<ui::RectTransform>()) return *r;
    return o.AddComponent<ui::RectTransform>();
}

}  // namespace

ui::RectTransform& MenuWidgets::Band(engine::GameObject& o, float top, float height, float side) {
    auto& r = RectOf(o);
    r.SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1});
    // Offsets grow upwards from the top edge, hence the minus signs: top 116 and height 600 give
    // -716 for the lower edge and -116 for the upper one.
    r.SetOffsetMin({side, -(top + height)});
    r.SetOffsetMax({-side, -top});
    return r;
}

ui::RectTransform& MenuWidgets::Cell(engine::GameObject& o, float top, float height, float from, float to, float gap) {
    auto& r = RectOf(o);
    r.SetAnchors({from, 1}, {to, 1}).SetPivot({0.5f, 1});
    // The gap lies inside the fraction. In a parent 400 wide, a cell from 0.5 to 1 with gap 8
    // covers 208 to 392, and two touching cells end up 16 apart.
    r.SetOffsetMin({gap, -(top + height)});
    r.SetOffsetMax({-gap, -top});
    return r;
}

ui::Text& MenuWidgets::Line(engine::GameObject& parent, std::string name, std::string text, float top, float height,
                            int size, ui::Color color) {
    auto& label = Widgets::Label(parent, std::move(name), std::move(text), size, color);
    Band(label.Owner(), top, height);
    label.SetAlignment(ui::HAlign::Center, ui::VAlign::Middle).SetWrap(true);
    return label;
}

ui::Text& MenuWidgets::NumberCard(engine::GameObject& parent, const std::string& cardName,
                                  const std::string& numberName, const std::string& caption) {
    // The card gets no position here; the caller has to place it, and can reach it as the parent
    // of the returned text's owner.
    auto& card = Widgets::Panel(parent, cardName, style::kPanel);
    card.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& captionText = Widgets::Label(card, cardName + "Caption", caption, style::kFontSmall, style::kTextMuted);
    // Caption and number share the card's height at 0.62: the caption takes the part above, the
    // number the part below.
    captionText.Owner().GetComponent<ui::RectTransform>()->SetAnchors({0, 0.62f}, {1, 1}).SetOffsetMin({10, 0});
    captionText.Owner().GetComponent<ui::RectTransform>()->SetOffsetMax({-10, -8});
    captionText.SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    auto& number = Widgets::Label(card, numberName, "0", style::kFontTitle, style::kGold);
    number.Owner().GetComponent<ui::RectTransform>()->SetAnchors({0, 0}, {1, 0.62f}).SetOffsetMin({10, 8});
    number.Owner().GetComponent<ui::RectTransform>()->SetOffsetMax({-10, 0});
    number.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    return number;
}

ui::Text& MenuWidgets::BadgeRow(engine::GameObject& row, const std::string& name, std::string caption,
                                std::string numberName, ui::Vec2 badgeSize, float inset) {
    // Half the height as corner radius gives the badge round ends.
    auto& badge = Widgets::Panel(row, name + "Badge", palette::Money, badgeSize.y / 2);
    badge.GetComponent<ui::RectTransform>()->Place({0, 0.5f}, badgeSize, {inset, 0});
    badge.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& number = Widgets::Label(badge, std::move(numberName), "0", style::kFontHeading, palette::TextOnMoney);
    number.Owner().GetComponent<ui::RectTransform>()->Stretch();
    number.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    auto& words = Widgets::Label(row, name + "Caption", std::move(caption), style::kFontBody, palette::Text);
    // The words start 12 after the badge: with inset 10 and a badge 80 wide, at 102.
    words.Owner().GetComponent<ui::RectTransform>()->Stretch(inset + badgeSize.x + 12, 0, inset, 0);
    words.SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    return number;
}

ui::Button& MenuWidgets::ActionButton(engine::GameObject& parent, std::string name, std::string caption,
                                      ui::Color color, std::function<void()> action, int fontSize) {
    auto& button = Widgets::Button(parent, std::move(name), std::move(caption), color, fontSize);
    if (auto* text = Widgets::Caption(button.Owner())) text->SetWrap(true);
    button.OnClick.Add(std::move(action), button);
    return button;
}
