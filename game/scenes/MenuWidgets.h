#pragma once
// Widget recipes shared by the menu-like scenes (the home screen and the personal
// challenge's intro and finish panels): top-anchored bands, cells of a row, number cards
// and buttons wired to a controller.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "engine/ui/Text.h"

class MenuWidgets {
public:
    MenuWidgets() = delete;

    // A rectangle across the parent at a distance from its top, inset at both sides.
    static engine::ui::RectTransform& Band(engine::GameObject& o, float top, float height,
                                           float side = engine::ui::style::kMargin);
    // A cell of a row: the horizontal fraction [from, to] of the parent at a distance
    // from its top, with a gap kept on each side.
    static engine::ui::RectTransform& Cell(engine::GameObject& o, float top, float height, float from, float to,
                                           float gap = 8);
    // A label across a band.
    static engine::ui::Text& Line(engine::GameObject& parent, std::string name, std::string text, float top,
                                  float height, int size, engine::ui::Color color);
    // A panel with a small caption over a big number; the number's text object carries
    // numberName. The card itself is cardName.
    static engine::ui::Text& NumberCard(engine::GameObject& parent, const std::string& cardName,
                                        const std::string& numberName, const std::string& caption);
    // A caption across row, right-aligned, beside a gold badge of badgeSize at row's left
    // end; the objects are "<name>Caption" and "<name>Badge", the badge's number numberName.
    // Returns the number.
    static engine::ui::Text& BadgeRow(engine::GameObject& row, const std::string& name, std::string caption,
                                      std::string numberName, engine::ui::Vec2 badgeSize, float inset);
    // A rounded button whose click runs action.
    static engine::ui::Button& ActionButton(engine::GameObject& parent, std::string name, std::string caption,
                                            engine::ui::Color color, std::function<void()> action,
                                            int fontSize = engine::ui::style::kFontButton);
};
