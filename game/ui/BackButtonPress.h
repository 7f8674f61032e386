#pragma once
// The device's back key: a running ad takes it first (it closes the ad); then an open
// social-network sheet is cancelled; then an open confirmation dialog declines, else an
// open information
// dialog is acknowledged, else every scene handler on OnBackPress runs, in the order
// added. Scenes add their handler (with themselves as owner) when created and remove it
// when destroyed.
#include "engine/Component.h"
#include "engine/Event.h"

class BackButtonPress : public engine::Component {
public:
    static inline engine::Event<> OnBackPress;

    // One press of the key.
    static void HandleBackPress();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::ScopedConnection back_;
};
