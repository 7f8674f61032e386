#pragma once
// Runs the widgets of one engine: draws every active widget tree in order (trees by
// their canvas sort order, then scene and hierarchy order, children after parents),
// finds what the pointer is over (topmost first) and turns pointer presses, moves,
// releases and wheel turns into presses, clicks, drags and scrolls. Pointer input is
// queued and handled at the start of the next frame, inside the loop.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Painter.h"

namespace engine {
class Engine;
class GameObject;
class Component;
}  // namespace engine

namespace engine::ui {

class UiSystem {
public:
    explicit UiSystem(Engine& engine, Vec2 screenSize = {540, 960});
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    Engine& GetEngine() const { return engine_; }
    Vec2 ScreenSize() const { return screen_; }

    // --- pointer input, in screen pixels (y downwards); one pointer at a time
    void PointerDown(Vec2 at);
    void PointerMove(Vec2 at);
    void PointerUp(Vec2 at);
    void Wheel(Vec2 at, float notches);
    // Handles what is queued now (the frame hook does this; the automation driver too,
    // so a tap's handlers have run before it answers).
    void Dispatch();

    // The topmost widget under the point that takes taps, or null.
    GameObject* HitTest(Vec2 at) const;
    // Roots of every widget tree, in drawing order.
    std::vector<GameObject*> Roots() const;
    // Visits active objects in drawing order with their screen rectangle (objects
    // without a layout rectangle get their parent's) and the clip they are drawn in.
    using Visitor = std::function<void(GameObject&, const RectF& rect, const RectF& clip)>;
    void Visit(const Visitor& visit) const;

    void Paint(Painter& painter) const;

private:
    void Visit(const Visitor& visit, float* scale) const;
    struct PointerEvent {
        enum class Kind { Down, Move, Up, Wheel } kind;
        Vec2 at;
        float notches = 0;
    };
    void Handle(const PointerEvent& e);
    void Press(Vec2 at);
    void Release(Vec2 at);
    void CancelPress();

    Engine& engine_;
    Vec2 screen_;
    ScopedConnection hook_;
    std::vector<PointerEvent> queue_;
    bool down_ = false;
    bool dragging_ = false;
    Vec2 downAt_;
    Vec2 lastAt_;
    engine::Handle<Component> press_;
    engine::Handle<Component> refused_;  // pressed while it took no presses
    engine::Handle<Component> drag_;
};

}  // namespace engine::ui
