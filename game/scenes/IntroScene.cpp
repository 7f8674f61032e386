/*
 * Builds the start-up screen in two halves: a canvas with all that is seen, and separate objects
 * for the controller and the start-up driver. The widgets come first, because the controller is
 * then given handles to the bar and to the two texts beside it. It also gets the names of the
 * persistent templates and, last, the driver.
 */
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

// The illustrated castle on its hill, under the moon.
void Castle(GameObject& canvas) {
    auto& castle = Widgets::Rect(canvas, "Castle");
    castle.GetComponent<RectTransform>()->Place({0.5f, 0.47f}, {480, 360});
    castle.AddComponent<Image>(Color{255, 255, 255, 255}, false).SetPicture(Icons::Castle()).SetPreserveAspect(true);
}

}  // namespace

void IntroScene::Build(engine::Scene& scene) {
    auto& canvas = scene.CreateObject("IntroCanvas");
    Widgets::Layer(canvas, SortOrder);
    // The ground catches every press, so nothing underneath reacts during start-up.
    canvas.AddComponent<Image>(style::kBackground);

    // The side is 440, so a radius of 230 is more than half of it and leaves no straight edge. The
    // glow is made before the castle, with the same centre, so that it lies behind it.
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
    // Filling from the right follows the Arabic reading direction; 15 is half the bar's height,
    // which rounds its ends.
    bar.SetFillFromRight(true).SetCornerRadius(15);
    auto& percent = Widgets::Label(canvas, "ProgressText", "0%", style::kFontBody, style::kGold);
    percent.SetBold(true).SetAlignment(HAlign::Center);
    // Bar and both texts share the anchor at 0.2 and differ by offset: the bar covers -15 to 15,
    // this label -64 to -24, the loading text 26 to 70.
    percent.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.2f}, {200, 40}, {0, -44});
    auto& loading = Widgets::Label(canvas, "LoadingText", std::string(IntroSceneManager::LoadingCaption), style::kFontBody, style::kTextMuted);
    loading.SetAlignment(HAlign::Center);
    loading.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.2f}, {420, 44}, {0, 48});

    auto& managerObject = scene.CreateObject("IntroSceneManager");
    auto& manager = managerObject.AddComponent<IntroSceneManager>();
    manager.progressSlider = engine::Handle<Bar>(bar);
    manager.progressText = engine::Handle<Text>(percent);
    manager.loadingText = engine::Handle<Text>(loading);
    // The controller sits on an object of its own, so destroying the canvas does not take the
    // controller with it.
    manager.DestroyOnUnload.push_back(canvas.GetHandle());
    manager.PermanentDialogs = std::string(PersistentFrame::DialogsTemplate);
    manager.PermanentBackground = std::string(PersistentFrame::BackgroundTemplate);
    manager.PermanentObjects = std::string(PersistentFrame::ObjectsTemplate);

    auto& initializer = scene.CreateObject("GameInitializer").AddComponent<GameInitializer>();
    manager.Initializer = engine::Handle<GameInitializer>(initializer);
}
