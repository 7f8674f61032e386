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
    while (size > ui::style::kFontSmall && text.WidestParagraph(painter, size) > width) size -= 2;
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
    const float child = holds ? ChildHeight + Gap : 0;
    const float fixed = TitleTop + TitleHeight + Gap + Gap + child + ui::style::kButtonHeight + ButtonsBottom;
    const float room = rect.h - 2 * ScreenMargin - fixed;
    const float widest = rect.w - 2 * ScreenMargin;

    // The body at a panel width: lines broken where the message fixes its breaks stay
    // whole when a size down to the small one lets them (a second break by the width
    // would leave a word alone on a line), then smaller still while it is too tall.
    float width = std::min(MaxWidth, widest);
    int size = bodySize_;
    float text = 0;
    auto fit = [&] {
        size = FitLine(painter, *body, bodySize_, width - 2 * Padding);
        body->SetFontSize(size);
        text = body->MeasureHeight(painter, width - 2 * Padding);
        while (text > room && size > MinBodySize) {
            size -= 2;
            body->SetFontSize(size);
            text = body->MeasureHeight(painter, width - 2 * Padding);
        }
    };
    fit();
    // A wide screen with little height gives a long text more width instead.
    while (text > room && width < widest) {
        width = std::min(widest, width + 160);
        fit();
    }
    const float textWidth = width - 2 * Padding;
    if (auto* title = Title.Get()) {
        if (titleSize_ == 0) titleSize_ = title->FontSize();
        title->SetFontSize(FitLine(painter, *title, titleSize_, textWidth));
    }
    const float bodyHeight = std::max(MinBodyHeight, std::min(text, room));
    const bool oneLine = body->LineCountAt(painter, textWidth) <= 1;
    body->SetAlignment(oneLine ? ui::HAlign::Center : ui::HAlign::Right, ui::VAlign::Middle);

    panel->SetSizeDelta({width, fixed + bodyHeight});
    const float bottom = ButtonsBottom + ui::style::kButtonHeight + Gap + child;
    const float top = TitleTop + TitleHeight + Gap;
    if (auto* view = BodyView.Get()) {
        // The viewport holds the body's place; the body hangs from its top, as tall as its
        // lines, and starts at its first line.
        if (auto* viewRect = view->GetComponent<ui::RectTransform>()) viewRect->Stretch(Padding, bottom, Padding, top);
        if (auto* bodyRect = body->GetComponent<ui::RectTransform>())
            bodyRect->SetSizeDelta({0, std::max(text, bodyHeight)});
        view->SetOffset(0);
    } else if (auto* bodyRect = body->GetComponent<ui::RectTransform>()) {
        bodyRect->Stretch(Padding, bottom, Padding, top);
    }
    if (auto* children = Children.Get())
        if (auto* r = children->GetComponent<ui::RectTransform>())
            r->SetAnchoredPosition({0, ButtonsBottom + ui::style::kButtonHeight + Gap});
}
