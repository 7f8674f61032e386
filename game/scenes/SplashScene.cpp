/*
 * Puts a bold title slightly above the middle of a background-coloured root, at 58% of the height,
 * and adds SplashSceneManager once the picture is in place.
 */
#include "game/scenes/SplashScene.h"

#include "engine/Scene.h"
#include "game/shell/SplashSceneManager.h"
#include "game/ui/Widgets.h"

using namespace engine::ui;

void SplashScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("Splash");
    Widgets::Layer(root, 0);
    root.AddComponent<Image>(style::kBackground);
    auto& title = Widgets::Label(root, "Title", "قلاع", 72, style::kGold);
    title.SetBold(true).SetAlignment(HAlign::Center);
    title.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.58f}, {480, 120});
    root.AddComponent<SplashSceneManager>();
}
