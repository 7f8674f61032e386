#pragma once
// Base of the widgets a player presses (button, toggle, input field): the interactable
// switch and the looks for normal, pressed and disabled, shown as a tint on the target
// graphic (by default the Image on the same object).
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerTarget.h"

namespace engine::ui {

class Selectable : public Component, public PointerTarget, public engine::Inspectable {
public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable, active, and no canvas group above switches it off.
    bool IsInteractable() const;
    bool Pressed() const { return pressed_; }
    void SetTargetGraphic(Graphic* g);
    Graphic* TargetGraphic() const { return target_.Get(); }

    bool AcceptsPress() const override { return IsInteractable(); }
    void OnPointerDown() override;
    void OnPointerUp() override;
    void OnPointerCancel() override;
    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Awake() override;
    void OnEnable() override { RefreshLook(); }
    void OnDisable() override;
    void RefreshLook();
    // Called by subclasses whose look depends on more than press and interactable.
    virtual Color LookTint() const;

private:
    Handle<Graphic> target_;
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace engine::ui
