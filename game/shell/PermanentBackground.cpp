/*
 * Switches the one registered background object on and off through static calls, which do nothing
 * while none is registered.
 */
#include "game/shell/PermanentBackground.h"

#include "engine/GameObject.h"

void PermanentBackground::Show() {
    if (auto* b = Instance.Get()) b->Owner().SetActive(true);
}

void PermanentBackground::Hide() {
    if (auto* b = Instance.Get()) b->Owner().SetActive(false);
}

void PermanentBackground::Awake() { Instance.Set(*this); }

void PermanentBackground::OnDestroy() {
    Instance.Clear(*this);
}
