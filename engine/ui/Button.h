#pragma once
// A button: a tap on it while it is interactable runs OnClick's handlers.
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
    void OnPointerClick() override { Click(); }
};

}  // namespace engine::ui
