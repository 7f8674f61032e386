#include "game/shell/PermanentBackground.h"

#include "engine/GameObject.h"

void PermanentBackground::Show() {
    if (auto* b = Instance.Get()) b->Owner().SetActive(true);
}

void PermanentBackground::Hide() {
    if (auto* b = Instance.Get()) b->Owner().SetActive(false);
}

void PermanentBackground::Awake() { Instance = engine::Handle<PermanentBackground>(this); }

void PermanentBackground::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}
