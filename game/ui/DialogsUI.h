#pragma once
// The one dialog service: every message and question of the game goes through its
// information and confirmation dialogs. It lives with the persistent objects, so any
// scene can fetch a dialog: fetching resets it, then the caller sets it up and shows it.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/audio/AudioClip.h"
#include "game/ui/DialogConfirmUI.h"
#include "game/ui/DialogInfoUI.h"

class DialogsUI : public engine::Component {
public:
    static constexpr engine::SceneInstance<DialogsUI> Instance{};

    engine::Handle<DialogInfoUI> Info;
    engine::Handle<DialogConfirmUI> Confirm;
    // Played whenever a dialog opens.
    engine::AudioClipRef Clip;

    // The dialog, reset. Both are wired when the service is built.
    DialogInfoUI& GetInfoDialog();
    DialogConfirmUI& GetConfirmDialog();
    void HideAll();

    // The opening sound through the audio service (silent while sound is muted).
    void PlayClip();

    // The back key: an open confirmation declines, else an open information dialog is
    // acknowledged; true when one of them took the press.
    bool TakeBackPress();

protected:
    void Awake() override;
    void OnDestroy() override;
};
