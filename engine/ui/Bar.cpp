/*
 * Keeps a value clamped to a range and draws it as a track with a proportional fill on top.
 * Setting the value raises OnValueChanged, while changing the range re-clamps the value silently.
 */
#include "engine/ui/Bar.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Bar::SetValue(float v) {
    // NaN would pass through the clamp and compare unequal to the stored value, so it has to be
    // stopped here.
    if (!std::isfinite(v)) return;
    v = std::clamp(v, min_, max_);
    if (v == value_) return;
    value_ = v;
    OnValueChanged(value_);
}

void Bar::SetRange(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max) || max < min) return;
    min_ = min;
    max_ = max;
    value_ = std::clamp(value_, min_, max_);
}

void Bar::Paint(Painter& painter, const RectF& rect, float alpha) {
    painter.FillRect(rect, WithAlpha(EffectiveColor(), alpha), radius_);
    const float w = rect.w * Fraction();
    if (w <= 0) return;
    const RectF fill{fromRight_ ? rect.x + rect.w - w : rect.x, rect.y, w, rect.h};
    // Half the fill's width caps the radius, so a 6-wide fill gets corners of at most 3.
    painter.FillRect(fill, WithAlpha(Multiply(fill_, Tint()), alpha), std::min(radius_, w / 2));
}

std::optional<platform::Json> Bar::Field(std::string_view name) const {
    if (name == "value") return platform::Json(value_);
    if (name == "min") return platform::Json(min_);
    if (name == "max") return platform::Json(max_);
    return std::nullopt;
}

}  // namespace engine::ui
