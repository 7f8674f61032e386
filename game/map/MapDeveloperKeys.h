#pragma once
// Developer shortcuts on the map, for trying the path without playing it: releasing the
// left Shift key beats the castle whose challenge is due (or passes a node when none
// is), releasing N passes a node; either reloads the map. The map scene carries it only
// when the game was started with --developer-keys.
#include "engine/Component.h"
#include "engine/Input.h"

class MapDeveloperKeys : public engine::Component {
protected:
    void Start() override;

private:
    void OnKey(const engine::KeyEvent& key);
};
