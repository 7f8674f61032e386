#include "game/scenes/PersonalChallengeScene.h"

#include "engine/Scene.h"
#include "game/ui/Widgets.h"

void PersonalChallengeScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("PersonalChallengeScene");
    Widgets::Layer(root, 0);
}
