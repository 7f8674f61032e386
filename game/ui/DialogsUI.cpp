#include "game/ui/DialogsUI.h"

#include "game/ui/AudioSourcesManager.h"

DialogInfoUI& DialogsUI::GetInfoDialog() {
    Info->Reset();
    return *Info;
}

DialogConfirmUI& DialogsUI::GetConfirmDialog() {
    Confirm->Reset();
    return *Confirm;
}

void DialogsUI::HideAll() {
    if (auto* i = Info.Get()) i->Hide();
    if (auto* c = Confirm.Get()) c->Hide();
}

void DialogsUI::PlayClip() {
    if (auto* audio = AudioSourcesManager::Instance.Get()) audio->PlaySound(Clip, 0.7f);
}

void DialogsUI::Awake() {
    Instance.Set(*this);
    HideAll();
}

void DialogsUI::OnDestroy() {
    Instance.Clear(*this);
}
