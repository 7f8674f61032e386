#pragma once
// A vertical scroll view: its own rectangle is the viewport (children are clipped to
// it), its content rectangle hangs from the top and moves up and down by drags and the
// mouse wheel, never past either end.
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class ScrollView : public Component, public DragTarget, public engine::Inspectable {
public:
    // The content's anchors and pivot are set to its top edge; its height is its sizeDelta.y.
    void SetContent(RectTransform* content);
    RectTransform* Content() const { return content_.Get(); }
    // How far the content is scrolled down from the top, in layout units.
    float Offset() const;
    float MaxOffset() const;
    void SetOffset(float offset);
    // 1 at the top, 0 at the bottom (the usual normalized position).
    float NormalizedPosition() const;
    void SetNormalizedPosition(float y);
    float WheelStep() const { return wheelStep_; }
    void SetWheelStep(float step) { wheelStep_ = step; }

    // (0, normalized y) whenever the content moves.
    Event<Vec2> OnValueChanged;

    void OnDrag(Vec2 delta) override;
    void OnWheel(float notches) override;
    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    // The content's height may change under it (lists filled later): stay in range.
    void Update(float dt) override;

private:
    float ViewportHeight() const;
    Handle<RectTransform> content_;
    float wheelStep_ = 60;
    float lastReported_ = -1;
};

}  // namespace engine::ui
