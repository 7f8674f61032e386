#pragma once
// Marks an object that survives scene changes: when it wakes, its whole tree moves to
// the engine's persistent scene.
#include "engine/Component.h"

class KeepAlive : public engine::Component {
protected:
    void Awake() override;
};
