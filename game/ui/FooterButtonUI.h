/*
 * Pairs two independent switches: visibility acts on the component's own object, enabling on the
 * button behind the handle, so a hidden button can still be enabled.
 */
#pragma once
// One button of the footer: shown or hidden, enabled or disabled.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"

class FooterButtonUI : public engine::Component {
public:
    engine::Handle<engine::ui::Button> Button;

    void Show() { Owner().SetActive(true); }
    void Hide() { Owner().SetActive(false); }
    void Enable() {
        if (auto* b = Button.Get()) b->SetInteractable(true);
    }
    void Disable() {
        if (auto* b = Button.Get()) b->SetInteractable(false);
    }
    bool IsShown() const { return Owner().ActiveSelf(); }
    // A missing button counts as disabled.
    bool IsEnabled() const { return Button && Button->Interactable(); }
};
