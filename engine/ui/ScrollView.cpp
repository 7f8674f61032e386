/*
 * Scrolls by moving the content's anchored position, which is the only place the offset is stored.
 * Drags, the wheel and normalized positions all go through SetOffset, which clamps the value and
 * reports changes. The limits are worked out afresh from the content and viewport heights on each
 * call.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void ScrollView::SetContent(RectTransform* content) {
    content_ = Handle<RectTransform>(content);
    if (!content) return;
    // Only the height is kept; a width delta of 0 between the side anchors gives the content its
    // parent's width.
    const float height = content->SizeDelta().y;
    content->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1});
    content->SetSizeDelta({0, height}).SetAnchoredPosition({0, 0});
}

float ScrollView::ViewportHeight() const {
    const auto* own = GetComponent<RectTransform>();
    if (!own) return 0;
    RectF rect;
    LayoutTransform toScreen;
    own->Locate(rect, toScreen);
    return rect.h;
}

float ScrollView::MaxOffset() const {
    const auto* c = content_.Get();
    if (!c) return 0;
    return std::max(0.0f, c->SizeDelta().y - ViewportHeight());
}

float ScrollView::Offset() const {
    const auto* c = content_.Get();
    return c ? c->AnchoredPosition().y : 0;
}

void ScrollView::SetOffset(float offset) {
    auto* c = content_.Get();
    if (!c || !std::isfinite(offset)) return;
    const float clamped = std::clamp(offset, 0.0f, MaxOffset());
    c->SetAnchoredPosition({c->AnchoredPosition().x, clamped});
    const float n = NormalizedPosition();
    // lastReported_ starts at -1, outside the 0 to 1 range, so the first call reports even at the
    // top.
    if (n != lastReported_) {
        lastReported_ = n;
        OnValueChanged(Vec2{0, n});
    }
}

float ScrollView::NormalizedPosition() const {
    const float max = MaxOffset();
    // Content 1000 high in a viewport of 400 can move 600, so offset 150 gives 0.75. Content that
    // fits counts as being at the top.
    return max > 0 ? 1 - Offset() / max : 1;
}

void ScrollView::SetNormalizedPosition(float y) {
    if (!std::isfinite(y)) return;
    SetOffset((1 - std::clamp(y, 0.0f, 1.0f)) * MaxOffset());
}

void ScrollView::OnDrag(Vec2 delta) {
    // A finger moving up (negative screen delta) pulls the content up.
    SetOffset(Offset() - delta.y);
}

void ScrollView::OnWheel(float notches) { SetOffset(Offset() - notches * wheelStep_); }

void ScrollView::Update(float) {
    // Setting the same offset again clamps it to the shorter content.
    if (content_ && Offset() > MaxOffset()) SetOffset(Offset());
}

std::optional<platform::Json> ScrollView::Field(std::string_view name) const {
    if (name == "value" || name == "normalizedPosition") return platform::Json(NormalizedPosition());
    if (name == "offset") return platform::Json(Offset());
    return std::nullopt;
}

}  // namespace engine::ui
