/*
 * Paints a picture, or a filled panel when there is none, under the faded and tinted colour.
 */
#include "engine/ui/Image.h"

namespace engine::ui {

RectF Image::Fit(const RectF& rect, Vec2 size, bool preserveAspect) {
    if (!preserveAspect || size.x <= 0 || size.y <= 0 || rect.Empty()) return rect;
    // The tighter axis decides: a 200 x 100 picture in a 100 x 100 rectangle scales by 0.5 to 100
    // x 50, with 25 left above and below.
    const float scale = std::min(rect.w / size.x, rect.h / size.y);
    const float w = size.x * scale, h = size.y * scale;
    return {rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h};
}

void Image::Paint(Painter& painter, const RectF& rect, float alpha) {
    const Color c = WithAlpha(EffectiveColor(), alpha);
    if (c.a == 0) return;
    if (!picture_) {
        painter.FillRect(rect, c, radius_);
        return;
    }
    const RectF dst = preserveAspect_ ? Fit(rect, painter.PictureSize(picture_), true) : rect;
    painter.DrawPicture(picture_, dst, c);
}

}  // namespace engine::ui
