#pragma once
// The first scene's controller: it only hands over to the intro scene.
#include "engine/Component.h"

class SplashSceneManager : public engine::Component {
protected:
    void Start() override;
};
