/*
 * Hands out the two shared dialogs, each reset on fetching, and routes the back key to the one
 * that is open. Awake publishes the service, hides both dialogs and subscribes to the key;
 * OnDestroy withdraws the instance.
 */
#include "game/ui/DialogsUI.h"

#include "game/ui/AudioSourcesManager.h"
#include "game/ui/BackKey.h"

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
    BackKey::Get().OnDialogBack.Add(
        [this](BackPress& press) {
            // A press already taken by another listener must not also answer a dialog.
            if (!press.taken) press.taken = TakeBackPress();
        },
        *this);
}

bool DialogsUI::TakeBackPress() {
    if (auto* confirm = Confirm.Get(); confirm && confirm->IsShown()) {
        // Taken even when the button is gone.
        if (auto* red = confirm->RedButton.Get()) red->OnClick();
        return true;
    }
    if (auto* info = Info.Get(); info && info->IsShown()) {
        if (auto* button = info->Button.Get()) button->OnClick();
        return true;
    }
    return false;
}

void DialogsUI::OnDestroy() {
    Instance.Clear(*this);
}
