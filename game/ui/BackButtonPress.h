#pragma once
// The persistent frame's link to the device's back key: while it lives, the key's
// presses go through the run's BackKey (ads, sheets and dialogs first, then the scenes'
// handlers on OnBackPress). Scenes add their handler with themselves as owner when
// created; it ends with them.
#include "engine/Component.h"
#include "engine/RunServices.h"
#include "game/ui/BackKey.h"

class BackButtonPress : public engine::Component {
public:
    static constexpr engine::ServiceEvent<BackKey, &BackKey::OnBackPress> OnBackPress{};

    // One press of the key.
    static void HandleBackPress() { BackKey::Get().Press(); }

protected:
    void Awake() override;
};
