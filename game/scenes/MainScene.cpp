#include "game/scenes/MainScene.h"

#include "engine/Scene.h"
#include "game/ui/Widgets.h"

void MainScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("MainScene");
    Widgets::Layer(root, 0);
}
