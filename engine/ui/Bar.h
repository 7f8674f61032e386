#pragma once
// A horizontal bar showing a value in a range (0 to 100 unless set): the time bar of the
// quiz, the start-up progress. Drawn as a rounded track with a fill from one side.
#include "engine/Event.h"
#include "engine/Inspectable.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Bar : public Graphic, public engine::Inspectable {
public:
    explicit Bar(Color track = style::kBarBack, Color fill = style::kBarFill) : Graphic(track, false), fill_(fill) {}

    float Value() const { return value_; }
    // Kept inside the range; OnValueChanged runs when the value actually changes.
    void SetValue(float v);
    float Min() const { return min_; }
    float Max() const { return max_; }
    void SetRange(float min, float max);
    // 0 at the minimum, 1 at the maximum.
    float Fraction() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }
    Color FillColor() const { return fill_; }
    Bar& SetFillColor(Color c) { fill_ = c; return *this; }
    // Arabic screens fill from the right.
    bool FillFromRight() const { return fromRight_; }
    Bar& SetFillFromRight(bool on) { fromRight_ = on; return *this; }
    Bar& SetCornerRadius(float r) { radius_ = r; return *this; }

    Event<float> OnValueChanged;

    void Paint(Painter& painter, const RectF& rect, float alpha) override;
    std::optional<platform::Json> Field(std::string_view name) const override;

private:
    float value_ = 0;
    float min_ = 0;
    float max_ = 100;
    Color fill_;
    bool fromRight_ = false;
    float radius_ = style::kBarRadius;
};

}  // namespace engine::ui
