#pragma once
// Sizes a dialog's panel to what it holds, within the screen: the title band, the body
// text wrapped at the panel's width (measured by the drawing layer), a lent widget when
// there is one, and the button row. It sits on the dialog's full-screen veil and does its
// work as the veil is drawn, before the panel and its content are laid out for the same
// frame. A text too long for the screen is set smaller, down to MinBodySize, and what is
// still too tall then scrolls in its viewport; a one-line message is centred.
#include <string>

#include "engine/Handle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

class DialogLayout : public engine::ui::Graphic {
public:
    DialogLayout() : Graphic({0, 0, 0, 0}, false) {}

    engine::Handle<engine::ui::RectTransform> Panel;
    engine::Handle<engine::ui::Text> Title;
    engine::Handle<engine::ui::Text> Body;
    // The body's viewport; the body is its content.
    engine::Handle<engine::ui::ScrollView> BodyView;
    engine::Handle<engine::GameObject> Children;

    static constexpr float MaxWidth = 480;
    static constexpr float ScreenMargin = 24;
    static constexpr float Padding = 28;
    static constexpr float TitleTop = 12;
    static constexpr float TitleHeight = 72;
    static constexpr float Gap = 16;
    static constexpr float ButtonsBottom = 24;
    static constexpr float ChildHeight = 96;
    static constexpr float MinBodyHeight = 48;
    // The smallest size a long body is set at; what still does not fit scrolls.
    static constexpr int MinBodySize = 18;

    void Paint(engine::ui::Painter& painter, const engine::ui::RectF& rect, float alpha) override;

private:
    // What the last layout was made for; the same again costs nothing.
    std::string laidOutBody_;
    std::string laidOutTitle_;
    engine::ui::Vec2 laidOutScreen_;
    bool laidOutChild_ = false;
    int bodySize_ = 0;   // the body's own font size, before any shrinking
    int titleSize_ = 0;
};
