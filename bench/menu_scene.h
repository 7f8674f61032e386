/*
 * Builds one object tree below a stretched root named "Menu" in the scene it is given, always with
 * the same layout, so runs can be compared. BuildMenuOn does all the work, and the two small
 * functions at the end fix its flag, leaving a signature that takes just the scene. Objects are
 * addressed by name: the badges look their buttons up again through the root, so the buttons have
 * to be made first. The memory bench finds the root the same way to hang its own samples on it.
 */
#pragma once
// The menu-like screen the frame and memory benches draw: about 60 widgets (panels,
// captions, buttons, pictures, a bar) in the game's own colours and font sizes.
#include <array>
#include <cstddef>
#include <string>

#include "engine/Scene.h"
#include "engine/ui/Bar.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace bench {

using namespace engine::ui;

// With glows: the game's backdrop behind the menu, two large translucent circles.
inline void BuildMenuOn(engine::Scene& scene, bool glows) {
    auto& root = scene.CreateObject("Menu");
    root.AddComponent<RectTransform>().Stretch();
    root.AddComponent<Image>(style::kBackground);
    if (glows) {
        // A corner radius of half the side turns the square image into a circle: size 420 gets
        // radius 210.
        auto glow = [&](const char* name, Vec2 anchor, float size, Color c) {
            auto& g = root.CreateChild(name);
            g.AddComponent<RectTransform>().Place(anchor, {size, size});
            g.AddComponent<Image>(c).SetCornerRadius(size / 2);
        };
        glow("Glow", {0.85f, 0.82f}, 420, {40, 58, 110, 120});
        glow("GlowLow", {0.1f, 0.2f}, 360, {30, 46, 92, 110});
    }
    auto& header = root.CreateChild("Header");
    // The anchors span the whole width at y = 1, so a width delta of 0 means exactly as wide as
    // the parent; the pivot at y = 1 makes the 110 units hang down from that edge.
    header.AddComponent<RectTransform>().SetAnchors({0, 1}, {1, 1}).SetPivot({.5f, 1}).SetSizeDelta({0, 110});
    header.AddComponent<Image>(style::kPanelDark);
    const std::array<const char*, 3> counters{"1250", "35", "اللاعب"};
    for (std::size_t i = 0; i < counters.size(); ++i) {
        auto& c = header.CreateChild("Counter" + std::to_string(i));
        // Centres at 0.2, 0.5 and 0.8 of the header's width.
        c.AddComponent<RectTransform>().Place({0.2f + 0.3f * static_cast<float>(i), .5f}, {140, 60});
        c.AddComponent<Image>(style::kPanel).SetCornerRadius(style::kButtonRadius);
        auto& t = c.CreateChild("Text");
        t.AddComponent<RectTransform>().Stretch();
        t.AddComponent<Text>(counters[i], style::kFontBody).SetAlignment(HAlign::Center);
    }
    const std::array<const char*, 6> labels{"التحدي الشخصي", "الخريطة", "الأصدقاء", "المتصدرون", "المتجر", "الإعدادات"};
    for (std::size_t i = 0; i < 12; ++i) {
        auto& b = root.CreateChild("Button" + std::to_string(i));
        // Even numbers go to the left column and odd ones to the right, and the integer division i
        // / 2 gives the row. Button 5 is at 0.73 in row 2, offset -170 - 200 = -370.
        b.AddComponent<RectTransform>().Place({i % 2 == 0 ? 0.27f : 0.73f, 1}, {240, 84},
                                              {0, -170.0f - 100.0f * static_cast<float>(i / 2)});
        // Buttons 0, 3, 6 and 9 are gold, the others primary.
        b.AddComponent<Image>(i % 3 == 0 ? style::kGold : style::kPrimary).SetCornerRadius(style::kButtonRadius);
        b.AddComponent<Button>();
        auto& icon = b.CreateChild("Icon");
        icon.AddComponent<RectTransform>().Place({0, .5f}, {48, 48}, {34, 0});
        icon.AddComponent<Image>(style::kDiamond).SetCornerRadius(24);
        auto& t = b.CreateChild("Label");
        t.AddComponent<RectTransform>().Stretch(60, 0, 10, 0);
        // Twelve buttons share six labels, so button 6 shows the first label again.
        t.AddComponent<Text>(labels[i % labels.size()], style::kFontButton);
    }
    auto& footer = root.CreateChild("Footer");
    footer.AddComponent<RectTransform>().SetAnchors({0, 0}, {1, 0}).SetPivot({.5f, 0}).SetSizeDelta({0, 120});
    footer.AddComponent<Image>(style::kPanelDark);
    for (int i = 0; i < 4; ++i) {
        auto& f = footer.CreateChild("Tab" + std::to_string(i));
        // Centres at 0.125, 0.375, 0.625 and 0.875, the middles of four equal quarters.
        f.AddComponent<RectTransform>().Place({0.125f + 0.25f * static_cast<float>(i), .5f}, {100, 90});
        f.AddComponent<Image>(style::kPanel).SetCornerRadius(16);
        f.AddComponent<Button>();
        auto& caption = f.CreateChild("Caption");
        caption.AddComponent<RectTransform>().Place({.5f, 0}, {100, 30}, {0, 4});
        caption.AddComponent<Text>("القائمة", style::kFontSmall).SetAlignment(HAlign::Center);
    }
    for (int i = 0; i < 6; ++i) {
        // The name has to match the one given in the button loop, because the result of Find is
        // used directly. Only the first six buttons, the top three rows, get a badge.
        auto& badge = root.Find("Button" + std::to_string(i))->CreateChild("Badge");
        badge.AddComponent<RectTransform>().Place({1, 1}, {26, 26});
        badge.AddComponent<Image>(style::kDanger).SetCornerRadius(13);
    }
    auto& bar = root.CreateChild("Progress");
    bar.AddComponent<RectTransform>().Place({.5f, 0}, {440, 20}, {0, 150});
    bar.AddComponent<Bar>().SetValue(65);
}

inline void BuildMenu(engine::Scene& scene) { BuildMenuOn(scene, false); }
inline void BuildMenuWithGlows(engine::Scene& scene) { BuildMenuOn(scene, true); }

}  // namespace bench
