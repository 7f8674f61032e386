#pragma once
// A picture, or a plain (optionally rounded) coloured panel when it has none; tinted by
// its colour. Keeping the aspect ratio fits the picture inside the rectangle, centred.
#include "engine/ui/Graphic.h"
#include "engine/ui/Picture.h"

namespace engine::ui {

class Image : public Graphic {
public:
    explicit Image(Color color = {255, 255, 255, 255}, bool raycastTarget = true) : Graphic(color, raycastTarget) {}

    const Picture& GetPicture() const { return picture_; }
    Image& SetPicture(Picture p) { picture_ = std::move(p); return *this; }
    bool PreserveAspect() const { return preserveAspect_; }
    Image& SetPreserveAspect(bool on) { preserveAspect_ = on; return *this; }
    float CornerRadius() const { return radius_; }
    Image& SetCornerRadius(float r) { radius_ = r; return *this; }

    void Paint(Painter& painter, const RectF& rect, float alpha) override;
    // Where a picture of this size lands in rect.
    static RectF Fit(const RectF& rect, Vec2 pictureSize, bool preserveAspect);

private:
    Picture picture_;
    bool preserveAspect_ = false;
    float radius_ = 0;
};

}  // namespace engine::ui
