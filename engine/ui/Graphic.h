#pragma once
// Base of the widgets that draw: a colour, a tint that buttons set for their pressed and
// disabled looks, and whether taps stop at it (a raycast target). A full-screen panel
// that is a raycast target keeps taps from the widgets below it.
#include "engine/Component.h"
#include "engine/ui/Painter.h"
#include "engine/ui/Style.h"

namespace engine::ui {

class Graphic : public Component {
public:
    Color GetColor() const { return color_; }
    Graphic& SetColor(Color c) { color_ = c; return *this; }
    Color Tint() const { return tint_; }
    void SetTint(Color t) { tint_ = t; }
    // The colour as drawn: the colour under the tint.
    Color EffectiveColor() const { return Multiply(color_, tint_); }
    bool RaycastTarget() const { return raycastTarget_; }
    Graphic& SetRaycastTarget(bool on) { raycastTarget_ = on; return *this; }

    // Draws into the widget's screen rectangle; alpha is the subtree's fade.
    virtual void Paint(Painter& painter, const RectF& rect, float alpha) = 0;

protected:
    explicit Graphic(Color color, bool raycastTarget) : color_(color), raycastTarget_(raycastTarget) {}

private:
    Color color_;
    Color tint_{255, 255, 255, 255};
    bool raycastTarget_;
};

}  // namespace engine::ui
