#pragma once
// The device's back key for one run (a service of the running engine). Each press is
// offered to the layers above the scenes, top-most first: a running ad, then a
// social-network sheet, then the dialogs. The first listener that acts on it takes the
// press, and nothing below hears it; a press no layer takes runs every scene handler on
// OnBackPress, in the order added. Layers and scenes listen with themselves as owner, so
// a listener ends with its object.
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Input.h"

// One press on its way down the layers.
struct BackPress {
    bool taken = false;
};

class BackKey {
public:
    // The running engine's; made on first use.
    static BackKey& Get();

    // A layer's listener acts only on a press not taken yet, and takes it when it acts.
    engine::Event<BackPress&> OnAdBack;
    engine::Event<BackPress&> OnSheetBack;
    engine::Event<BackPress&> OnDialogBack;
    // The scenes' handlers, for a press no layer took.
    engine::Event<> OnBackPress;

    // Raises one press.
    void Press();
    // Makes source's back key raise the presses while owner lives. One source at a time,
    // so a press is raised once however many frames forward it.
    void Listen(engine::Input& input, const engine::Trackable& owner);

private:
    engine::Connection input_;
};
