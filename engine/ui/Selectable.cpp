/*
 * Keeps the pressed and interactable flags and turns them into a tint on the target graphic. Code
 * that changes a flag must call RefreshLook afterwards, because the tint is pushed to the graphic
 * and not read from here.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

void Selectable::Awake() {
    // A target chosen before Awake is kept.
    if (!target_) {
        if (auto* g = GetComponent<Graphic>()) target_ = Handle<Graphic>(g);
    }
    RefreshLook();
}

void Selectable::OnDisable() {
    // Otherwise a press held while disabling would still show after enabling again.
    pressed_ = false;
    RefreshLook();
}

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
    RefreshLook();
}

bool Selectable::IsInteractable() const {
    return interactable_ && IsActiveAndEnabled() && CanvasGroup::InteractableOf(Owner());
}

void Selectable::SetTargetGraphic(Graphic* g) {
    // The old graphic would otherwise keep its last tint.
    if (auto* old = target_.Get()) old->SetTint({255, 255, 255, 255});
    target_ = Handle<Graphic>(g);
    RefreshLook();
}

void Selectable::OnPointerDown() {
    pressed_ = true;
    RefreshLook();
}

void Selectable::OnPointerUp() {
    pressed_ = false;
    RefreshLook();
}

void Selectable::OnPointerCancel() {
    pressed_ = false;
    RefreshLook();
}

Color Selectable::LookTint() const {
    // Disabled wins over pressed. Only the widget's own switch counts here, not a canvas group
    // above.
    if (!interactable_) return style::kDisabledTint;
    if (pressed_) return style::kPressedTint;
    return {255, 255, 255, 255};
}

void Selectable::RefreshLook() {
    if (auto* g = target_.Get()) g->SetTint(LookTint());
}

std::optional<platform::Json> Selectable::Field(std::string_view name) const {
    if (name == "interactable") return platform::Json(interactable_);
    if (name == "pressed") return platform::Json(pressed_);
    return std::nullopt;
}

}  // namespace engine::ui
