#pragma once
// A button: a tap on it while it is interactable runs OnClick's handlers; a tap while it
// is switched off (greyed out) runs OnDisabledClick's, so the game can say why.
#include "engine/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable {
public:
    Event<> OnClick;
    // A tap from code (the automation driver taps through the pointer instead).
    void Click() {
        if (IsInteractable()) OnClick();
    }
    Event<> OnDisabledClick;
    void OnPointerClick() override { Click(); }
    void OnRefusedClick() override {
        if (!Interactable() && IsActiveAndEnabled()) OnDisabledClick();
    }
};

}  // namespace engine::ui
