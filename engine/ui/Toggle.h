#pragma once
// An on/off switch: a tap flips it; the checkmark object is shown while it is on.
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Toggle : public Selectable {
public:
    explicit Toggle(bool on = false) : on_(on) {}
    bool IsOn() const { return on_; }
    // OnValueChanged runs when the state changes and notify is set.
    void SetIsOn(bool on, bool notify = true);
    void SetCheckmark(GameObject* mark);
    Event<bool> OnValueChanged;

    void OnPointerClick() override {
        if (IsInteractable()) SetIsOn(!on_);
    }
    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Awake() override;

private:
    void ShowMark();
    bool on_;
    Handle<GameObject> mark_;
};

}  // namespace engine::ui
