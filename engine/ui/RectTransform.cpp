/*
 * Turns anchors, offsets and pivots into rectangles, first in layout space and then on the screen.
 * The corner setters write only position and size delta, and the corners are computed back from
 * those two. Locate runs Resolve from the outermost rectangle down to this one, and ToScreen flips
 * the result, using the root size shared by the whole program.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine::ui {
namespace {
Vec2 g_rootSize{540, 960};
}

void RectTransform::SetRootSize(Vec2 size) { g_rootSize = size; }
Vec2 RectTransform::RootSize() { return g_rootSize; }

// Size and position change together so that the upper-right corner stays put. With pivot 0.5, size
// 100 and a corner moved by 10, the size becomes 90 and the position moves by 5.
RectTransform& RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 delta = v - OffsetMin();
    sizeDelta_ = sizeDelta_ - delta;
    anchoredPosition_ = anchoredPosition_ + Scale(delta, Vec2{1, 1} - pivot_);
    return *this;
}

RectTransform& RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 delta = v - OffsetMax();
    sizeDelta_ = sizeDelta_ + delta;
    anchoredPosition_ = anchoredPosition_ + Scale(delta, pivot_);
    return *this;
}

RectTransform& RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    SetOffsetMin({left, bottom});
    SetOffsetMax({-right, -top});
    return *this;
}

RectTransform& RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 pos) {
    anchorMin_ = anchorMax_ = pivot_ = anchor;
    sizeDelta_ = size;
    anchoredPosition_ = pos;
    return *this;
}

RectF RectTransform::Resolve(const RectF& parent) const {
    const Vec2 size{parent.w, parent.h};
    const Vec2 min = parent.Min() + Scale(anchorMin_, size) + OffsetMin();
    const Vec2 max = parent.Min() + Scale(anchorMax_, size) + OffsetMax();
    return {min.x, min.y, max.x - min.x, max.y - min.y};
}

void RectTransform::Locate(RectF& rect, LayoutTransform& toScreen) const {
    // Collect the chain of rect ancestors; objects without one pass their parent's through.
    std::vector<const RectTransform*> chain;
    // Runs from this object up to the root, so the layout loop below reads it backwards.
    for (const GameObject* o = &Owner(); o; o = o->Parent())
        if (auto* rt = o->GetComponent<RectTransform>()) chain.push_back(rt);
    RectF parent{0, 0, g_rootSize.x, g_rootSize.y};
    LayoutTransform t;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const RectF r = (*it)->Resolve(parent);
        if (it + 1 != chain.rend()) {
            t = t.ScaledAround(r.Min() + Scale((*it)->pivot_, {r.w, r.h}), (*it)->scale_);
            parent = r;
        } else {
            rect = r;
        }
    }
    // This object's own scale goes only into the transform; rect keeps its unscaled layout size.
    toScreen = t.ScaledAround(rect.Min() + Scale(pivot_, {rect.w, rect.h}), scale_);
}

RectF RectTransform::ToScreen(const RectF& layout, const LayoutTransform& t) {
    const Vec2 a = t.Apply(layout.Min());
    const Vec2 b = t.Apply(layout.Max());
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // The top edge in layout becomes the screen y: with a root height of 960, a top at 900 gives
    // 60.
    return {x0, g_rootSize.y - y1, x1 - x0, y1 - y0};
}

RectF RectTransform::ScreenRect() const {
    RectF rect;
    LayoutTransform t;
    Locate(rect, t);
    return ToScreen(rect, t);
}

}  // namespace engine::ui
