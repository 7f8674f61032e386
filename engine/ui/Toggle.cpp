/*
 * Keeps the checkmark object's active state equal to the on/off value: waking, a change of state
 * and a new checkmark each end in ShowMark, which does nothing while mark_ gives null.
 */
#include "engine/ui/Toggle.h"

namespace engine::ui {

void Toggle::Awake() {
    Selectable::Awake();
    ShowMark();
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == on_) return;
    on_ = on;
    ShowMark();
    if (notify) OnValueChanged(on_);
}

void Toggle::SetCheckmark(GameObject* mark) {
    mark_ = Handle<GameObject>(mark);
    ShowMark();
}

void Toggle::ShowMark() {
    if (auto* m = mark_.Get()) m->SetActive(on_);
}

std::optional<platform::Json> Toggle::Field(std::string_view name) const {
    if (name == "isOn" || name == "value") return platform::Json(on_);
    return Selectable::Field(name);
}

}  // namespace engine::ui
