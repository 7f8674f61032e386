/*
 * Passes one BackPress by reference through the three layers, checking it after each.
 */
#include "game/ui/BackKey.h"

#include "engine/RunServices.h"

BackKey& BackKey::Get() { return engine::RunService<BackKey>(); }

void BackKey::Press() {
    BackPress press;
    for (auto* layer : {&OnAdBack, &OnSheetBack, &OnDialogBack}) {
        layer->Invoke(press);
        if (press.taken) return;
    }
    OnBackPress.Invoke();
}

void BackKey::Listen(engine::Input& input, const engine::Trackable& owner) {
    // While an earlier source is still connected, a further call changes nothing.
    if (input_.Connected()) return;
    input_ = input.OnBack.Add([] { Get().Press(); }, owner);
}
