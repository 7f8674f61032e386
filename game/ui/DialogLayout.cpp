#include "game/ui/DialogLayout.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Style.h"

namespace ui = engine::ui;

namespace {

bool HoldsAWidget(const engine::GameObject* children) {
    if (!children) return false;
    for (std::size_t i = 0; i < children->ChildCount(); ++i)
        if (children->Child(i)->ActiveSelf()) return true;
    return false;
}

// The font size, from the given one down to the small size, at which every line of the
// (unwrapped) text fits the width.
int FitLine(ui::Painter& painter, const ui::Text& text, int size, float width) {
    for (; size > ui::style::kFontSmall; size -= 2) {
        bool fits = true;
        for (const auto& line : text.DisplayLines())
            if (painter.MeasureLine(line, size, text.Look().bold) > width) fits = false;
        if (fits) break;
    }
    return size;
}

}  // namespace

void DialogLayout::Paint(ui::Painter& painter, const ui::RectF& rect, float) {
    auto* panel = Panel.Get();
    auto* body = Body.Get();
    if (!panel || !body) return;
    const bool holds = HoldsAWidget(Children.Get());
    const auto* titleWidget = Title.Get();
    const std::string titleText = titleWidget ? titleWidget->Logical() : std::string();
    if (body->Logical() == laidOutBody_ && titleText == laidOutTitle_ && holds == laidOutChild_ &&
        laidOutScreen_ == ui::Vec2{rect.w, rect.h} && bodySize_ != 0)
        return;
    laidOutBody_ = body->Logical();
    laidOutTitle_ = titleText;
    laidOutChild_ = holds;
    laidOutScreen_ = {rect.w, rect.h};
    if (bodySize_ == 0) bodySize_ = body->FontSize();
    const float width = std::min(MaxWidth, rect.w - 2 * ScreenMargin);
    const float textWidth = width - 2 * Padding;

    if (auto* title = Title.Get()) {
        if (titleSize_ == 0) titleSize_ = title->FontSize();
        title->SetFontSize(FitLine(painter, *title, titleSize_, textWidth));
    }

    const float child = holds ? ChildHeight + Gap : 0;
    const float fixed = TitleTop + TitleHeight + Gap + Gap + child + ui::style::kButtonHeight + ButtonsBottom;
    const float room = rect.h - 2 * ScreenMargin - fixed;
    int size = bodySize_;
    body->SetFontSize(size);
    float text = body->MeasureHeight(painter, textWidth);
    while (text > room && size > ui::style::kFontSmall) {
        size -= 2;
        body->SetFontSize(size);
        text = body->MeasureHeight(painter, textWidth);
    }
    const float bodyHeight = std::max(MinBodyHeight, std::min(text, room));
    const bool oneLine = body->LineCountAt(painter, textWidth) <= 1;
    body->SetAlignment(oneLine ? ui::HAlign::Center : ui::HAlign::Right, ui::VAlign::Middle);

    panel->SetSizeDelta({width, fixed + bodyHeight});
    const float bottom = ButtonsBottom + ui::style::kButtonHeight + Gap + child;
    if (auto* bodyRect = body->GetComponent<ui::RectTransform>())
        bodyRect->Stretch(Padding, bottom, Padding, TitleTop + TitleHeight + Gap);
    if (auto* children = Children.Get())
        if (auto* r = children->GetComponent<ui::RectTransform>())
            r->SetAnchoredPosition({0, ButtonsBottom + ui::style::kButtonHeight + Gap});
}
