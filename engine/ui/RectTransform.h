#pragma once
// A widget's rectangle, laid out against its parent's: anchors pin its corners to
// fractions of the parent, offsets move the corners from there, the pivot is the point
// the anchored position and the scale refer to. Layout space has y upwards, as the
// game's positions are written; the screen rectangle has y downwards.
#include "engine/Component.h"
#include "engine/ui/Geometry.h"

namespace engine::ui {

// Scale and translation from one layout space to the screen's (y upwards).
struct LayoutTransform {
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};
    Vec2 Apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
    // This transform after scaling by s around the point p.
    LayoutTransform ScaledAround(Vec2 p, Vec2 s) const {
        return {{scale.x * s.x, scale.y * s.y}, Apply({p.x - p.x * s.x, p.y - p.y * s.y})};
    }
};

class RectTransform : public Component {
public:
    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    Vec2 LocalScale() const { return scale_; }
    // The lower-left corner's offset from the lower-left anchor, and the upper-right's
    // from the upper-right anchor.
    Vec2 OffsetMin() const { return anchoredPosition_ - Scale(sizeDelta_, pivot_); }
    Vec2 OffsetMax() const { return anchoredPosition_ + Scale(sizeDelta_, Vec2{1, 1} - pivot_); }

    RectTransform& SetAnchorMin(Vec2 v) { anchorMin_ = v; return *this; }
    RectTransform& SetAnchorMax(Vec2 v) { anchorMax_ = v; return *this; }
    RectTransform& SetAnchors(Vec2 min, Vec2 max) { anchorMin_ = min; anchorMax_ = max; return *this; }
    RectTransform& SetPivot(Vec2 v) { pivot_ = v; return *this; }
    RectTransform& SetAnchoredPosition(Vec2 v) { anchoredPosition_ = v; return *this; }
    RectTransform& SetSizeDelta(Vec2 v) { sizeDelta_ = v; return *this; }
    RectTransform& SetLocalScale(Vec2 v) { scale_ = v; return *this; }
    // Moving one corner keeps the other where it is.
    RectTransform& SetOffsetMin(Vec2 v);
    RectTransform& SetOffsetMax(Vec2 v);

    // Conveniences for building scenes.
    // Fills the parent, inset by the given margins.
    RectTransform& Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // A fixed size at one anchor point of the parent (pivot there too), moved by pos.
    RectTransform& Place(Vec2 anchor, Vec2 size, Vec2 pos = {});

    // This rectangle inside a parent rectangle; both in the same layout space.
    RectF Resolve(const RectF& parent) const;
    // Where the rectangle is on the screen, through every ancestor's layout and scale.
    RectF ScreenRect() const;
    // Its layout rectangle and the transform of its layout space, walking from the root.
    void Locate(RectF& rect, LayoutTransform& toScreen) const;

    // The size of the space the root widgets are laid out in (the logical screen).
    static void SetRootSize(Vec2 size);
    static Vec2 RootSize();
    // A layout-space rectangle (y up) as a screen rectangle (y down).
    static RectF ToScreen(const RectF& layout, const LayoutTransform& t);

private:
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
    Vec2 scale_{1, 1};
};

}  // namespace engine::ui
