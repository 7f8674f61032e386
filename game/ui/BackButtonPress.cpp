#include "game/ui/BackButtonPress.h"

#include "engine/Engine.h"
#include "game/market/AdsOverlay.h"
#include "game/social/SocialLoginSheet.h"
#include "game/ui/DialogsUI.h"

void BackButtonPress::HandleBackPress() {
    if (AdsOverlay::HandleBackPress()) return;
    // The sheet stands above the dialogs, so it is the one the player sees and leaves.
    if (SocialLoginSheet::HandleBackPress()) return;
    if (auto* dialogs = DialogsUI::Instance.Get()) {
        if (auto* confirm = dialogs->Confirm.Get(); confirm && confirm->IsShown()) {
            if (auto* red = confirm->RedButton.Get()) red->OnClick();
            return;
        }
        if (auto* info = dialogs->Info.Get(); info && info->IsShown()) {
            if (auto* button = info->Button.Get()) button->OnClick();
            return;
        }
    }
    OnBackPress();
}

void BackButtonPress::Awake() { back_ = GetEngine().GetInput().OnBack.Add([] { HandleBackPress(); }); }

void BackButtonPress::OnDestroy() { back_.Disconnect(); }
