#pragma once
// What a component implements to receive presses and drags. The UI system finds the
// topmost raycast target under the pointer and hands the press to the nearest
// PointerTarget on it or above it, and a drag to the nearest DragTarget.
#include "engine/ui/Geometry.h"

namespace engine::ui {

class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    // A target that does not accept presses now (not interactable) lets them fall to
    // nothing: the press is still consumed by the widget that was hit.
    virtual bool AcceptsPress() const = 0;
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    // The press was released over the same target.
    virtual void OnPointerClick() = 0;
    // A tap (pressed and released over it) while it did not accept presses.
    virtual void OnRefusedClick() {}
    // The press turned into a drag of something else, or its widget went away.
    virtual void OnPointerCancel() {}
};

class DragTarget {
public:
    virtual ~DragTarget() = default;
    virtual void OnBeginDrag() {}
    // delta in screen pixels (y downwards).
    virtual void OnDrag(Vec2 delta) = 0;
    virtual void OnEndDrag() {}
    // Mouse wheel notches; positive is away from the player (scrolls up).
    virtual void OnWheel(float notches) = 0;
};

}  // namespace engine::ui
