#include "game/scenes/IntroScene.h"

#include <string>

#include "engine/Scene.h"
#include "engine/ui/Bar.h"
#include "game/scenes/PersistentFrame.h"
#include "game/shell/GameInitializer.h"
#include "game/shell/IntroSceneManager.h"
#include "game/ui/Widgets.h"

using namespace engine::ui;
using engine::GameObject;

namespace {

// A part standing on the castle's ground line: x is its centre across the castle (0 to
// 1), y its height above the ground.
void Block(GameObject& parent, const std::string& name, float x, float y, Vec2 size, Color color, float radius = 4) {
    auto& o = Widgets::Panel(parent, name, color, radius);
    o.GetComponent<RectTransform>()->Place({x, 0}, size, {0, y}).SetPivot({0.5f, 0});
    o.GetComponent<Image>()->SetRaycastTarget(false);
}

// A castle silhouette: a keep between two towers, battlements and a lit gate.
void Castle(GameObject& canvas) {
    auto& castle = Widgets::Rect(canvas, "Castle");
    castle.GetComponent<RectTransform>()->Place({0.5f, 0.36f}, {340, 10}).SetPivot({0.5f, 0});
    const Color wall{52, 72, 130, 255};
    const Color dark{38, 54, 104, 255};
    Block(castle, "TowerRight", 0.84f, 0, {84, 190}, dark);
    Block(castle, "TowerLeft", 0.16f, 0, {84, 190}, dark);
    for (int i = 0; i < 3; ++i) {
        const float dx = (static_cast<float>(i) - 1) * 0.09f;
        Block(castle, "CrenelRight" + std::to_string(i), 0.84f + dx, 190, {20, 22}, dark, 2);
        Block(castle, "CrenelLeft" + std::to_string(i), 0.16f + dx, 190, {20, 22}, dark, 2);
    }
    Block(castle, "Keep", 0.5f, 0, {180, 240}, wall);
    for (int i = 0; i < 4; ++i) {
        const float x = 0.5f + (static_cast<float>(i) - 1.5f) * 0.13f;
        Block(castle, "Battlement" + std::to_string(i), x, 240, {26, 28}, wall, 2);
    }
    Block(castle, "Gate", 0.5f, 0, {70, 110}, {16, 22, 48, 255}, 35);
    Block(castle, "Window", 0.5f, 150, {28, 44}, style::kGold, 14);
    Block(castle, "WindowRight", 0.84f, 110, {20, 32}, style::kGold, 10);
    Block(castle, "WindowLeft", 0.16f, 110, {20, 32}, style::kGold, 10);
    auto& ground = Widgets::Panel(castle, "Ground", {30, 44, 86, 255}, 6);
    ground.GetComponent<RectTransform>()->Place({0.5f, 0}, {440, 12}).SetPivot({0.5f, 1});
    ground.GetComponent<Image>()->SetRaycastTarget(false);
}

}  // namespace

void IntroScene::Build(engine::Scene& scene) {
    auto& canvas = scene.CreateObject("IntroCanvas");
    Widgets::Layer(canvas, SortOrder);
    // The ground catches every press, so nothing underneath reacts during start-up.
    canvas.AddComponent<Image>(style::kBackground);

    auto& glow = Widgets::Panel(canvas, "Glow", {40, 58, 110, 130}, 230);
    glow.GetComponent<RectTransform>()->Place({0.5f, 0.47f}, {440, 440});
    glow.GetComponent<Image>()->SetRaycastTarget(false);
    Castle(canvas);

    auto& title = Widgets::Label(canvas, "Title", "قلاع", 84, style::kGold);
    title.SetBold(true).SetAlignment(HAlign::Center);
    title.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.865f}, {480, 120});
    auto& tagline = Widgets::Label(canvas, "Tagline", "تحدَّ أصدقاءك واكتشف القلاع", style::kFontHeading, style::kText);
    tagline.SetAlignment(HAlign::Center);
    tagline.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.745f}, {480, 60});

    auto& barObject = Widgets::Rect(canvas, "ProgressSlider");
    barObject.GetComponent<RectTransform>()->Place({0.5f, 0.2f}, {420, 30});
    auto& bar = barObject.AddComponent<Bar>(style::kBarBack, style::kBarFill);
    bar.SetRange(0, 100);
    bar.SetFillFromRight(true).SetCornerRadius(15);
    auto& percent = Widgets::Label(canvas, "ProgressText", "0%", style::kFontBody, style::kGold);
    percent.SetBold(true).SetAlignment(HAlign::Center);
    percent.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.2f}, {200, 40}, {0, -44});
    auto& loading = Widgets::Label(canvas, "LoadingText", std::string(IntroSceneManager::LoadingCaption), style::kFontBody, style::kTextMuted);
    loading.SetAlignment(HAlign::Center);
    loading.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.2f}, {420, 44}, {0, 48});

    auto& managerObject = scene.CreateObject("IntroSceneManager");
    auto& manager = managerObject.AddComponent<IntroSceneManager>();
    manager.progressSlider = engine::Handle<Bar>(bar);
    manager.progressText = engine::Handle<Text>(percent);
    manager.loadingText = engine::Handle<Text>(loading);
    manager.DestroyOnUnload.push_back(canvas.GetHandle());
    manager.PermanentDialogs = std::string(PersistentFrame::DialogsTemplate);
    manager.PermanentBackground = std::string(PersistentFrame::BackgroundTemplate);
    manager.PermanentObjects = std::string(PersistentFrame::ObjectsTemplate);

    scene.CreateObject("GameInitializer").AddComponent<GameInitializer>();
}
