#pragma once
// The background behind the menus, kept for the whole run; the main, map and online
// scenes show or hide it.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"

class PermanentBackground : public engine::Component {
public:
    static constexpr engine::SceneInstance<PermanentBackground> Instance{};

    // Nothing happens when the background is gone.
    static void Show();
    static void Hide();

protected:
    void Awake() override;
    void OnDestroy() override;
};
