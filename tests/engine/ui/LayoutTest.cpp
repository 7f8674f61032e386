/*
 * Checks how anchors, pivot, offsets and parent scale turn into screen rectangles, and in which
 * order widgets are painted. Layout input has y growing upwards while ScreenRect has it growing
 * downwards from the top, so expected values flip the vertical sign. The layout tests read
 * ScreenRect straight after the setters, without a frame; the paint test steps one frame and then
 * reads the recorded colours.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "UiFixture.h"

namespace uitest {
namespace {

struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    RectF screen;  // expected, y downwards, inside a 540 x 960 root
};

class RectLayout : public UiFixture, public testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, ResolvesAgainstTheScreen) {
    const LayoutCase& c = GetParam();
    auto& o = engine.CreateObject("w");
    auto& rt = o.AddComponent<RectTransform>();
    rt.SetAnchors(c.anchorMin, c.anchorMax).SetPivot(c.pivot).SetAnchoredPosition(c.pos).SetSizeDelta(c.size);
    EXPECT_EQ(rt.ScreenRect(), c.screen) << c.what;
}

// Test names may hold only letters, digits and underscores, so the index names the case and its
// text is shown on failure. In the second case the centre (270, 480) moves to (280, 460), and half
// of 100 x 50 off that gives (230, 435).
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    testing::Values(
        LayoutCase{"centred fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {220, 455, 100, 50}},
        LayoutCase{"moved up is smaller y on screen", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50},
                   {230, 435, 100, 50}},
        LayoutCase{"top-left corner", {0, 1}, {0, 1}, {0, 1}, {5, -7}, {40, 30}, {5, 7, 40, 30}},
        LayoutCase{"bottom-right, pivot there", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {40, 30}, {500, 930, 40, 30}},
        LayoutCase{"stretch with a margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {20, 10, 500, 940}},
        LayoutCase{"top bar stretched across", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 120}, {0, 0, 540, 120}},
        LayoutCase{"half-width column", {0, 0}, {.5f, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 270, 960}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(UiFixture, OffsetsMoveOneEdgeAndKeepTheOther) {
    // The castle challenge narrows the quiz body by 20 on each side and moves bars up.
    auto& o = engine.CreateObject("body");
    auto& rt = o.AddComponent<RectTransform>();
    rt.Stretch(10, 100, 10, 200);
    EXPECT_EQ(rt.ScreenRect(), (RectF{10, 200, 520, 660}));
    rt.SetOffsetMax({rt.OffsetMax().x - 20, rt.OffsetMax().y});
    rt.SetOffsetMin({rt.OffsetMin().x + 20, rt.OffsetMin().y});
    EXPECT_EQ(rt.ScreenRect(), (RectF{30, 200, 480, 660}));
    // Moving the anchored position shifts both offsets and keeps the size: the lower one goes from
    // 100 to 120, the upper one from -200 to -180.
    rt.SetAnchoredPosition(rt.AnchoredPosition() + Vec2{0, 20});
    EXPECT_EQ(rt.ScreenRect(), (RectF{30, 180, 480, 660}));
    EXPECT_EQ(rt.OffsetMin(), (Vec2{30, 120}));
    EXPECT_EQ(rt.OffsetMax(), (Vec2{-30, -180}));
}

TEST_F(UiFixture, ChildrenFollowTheirParentAndItsScale) {
    auto& panel = At("panel", 40, 100, 400, 300);
    auto& child = engine.CreateObject("child", &panel);
    auto& rt = child.AddComponent<RectTransform>();
    rt.Place({1, 0}, {100, 50}, {-10, 10});  // lower-right corner, 10 in from both edges
    EXPECT_EQ(rt.ScreenRect(), (RectF{330, 340, 100, 50}));

    // A widget lent to a dialog: horizontal offsets to 0 make it span the dialog's width.
    rt.SetAnchors({0, .5f}, {1, .5f}).SetAnchoredPosition({0, 0});
    // The pivot is still at the lower right from Place, so the child's bottom edge sits on the
    // panel's middle at y 250 and its top at 200.
    rt.SetOffsetMin({0, rt.OffsetMin().y}).SetOffsetMax({0, rt.OffsetMax().y});
    EXPECT_EQ(rt.ScreenRect(), (RectF{40, 200, 400, 50}));

    // Scaling the parent around its centre scales the child with it.
    panel.GetComponent<RectTransform>()->SetPivot({.5f, .5f}).SetAnchoredPosition({240, -250});
    // Distances from the panel's centre (240, 250) halve: the child's left goes from 40 to 140,
    // its top from 200 to 225.
    panel.GetComponent<RectTransform>()->SetLocalScale({.5f, .5f});
    EXPECT_EQ(rt.ScreenRect(), (RectF{140, 225, 200, 25}));
}

TEST_F(UiFixture, DrawsActiveTreesInHierarchyAndSortOrder) {
    auto& back = At("back", 0, 0, 540, 960);
    back.AddComponent<Image>(Color{1, 0, 0, 255});
    auto& a = At("a", 0, 0, 10, 10, &back);
    a.AddComponent<Image>(Color{2, 0, 0, 255});
    auto& hidden = At("hidden", 0, 0, 10, 10, &back);
    hidden.AddComponent<Image>(Color{3, 0, 0, 255});
    auto& underHidden = At("underHidden", 0, 0, 10, 10, &hidden);
    underHidden.AddComponent<Image>(Color{4, 0, 0, 255});
    // underHidden stays switched on itself but must vanish with its parent, so neither 3 nor 4 may
    // be painted.
    hidden.SetActive(false);
    auto& b = At("b", 0, 0, 10, 10, &a);
    b.AddComponent<Image>(Color{5, 0, 0, 255});
    // A root made earlier but sorted above everything else: the dialogs.
    auto& top = At("dialogs", 0, 0, 10, 10);
    top.AddComponent<Image>(Color{6, 0, 0, 255});
    top.AddComponent<engine::ui::Canvas>(100);
    auto& back2 = At("background", 0, 0, 540, 960);
    back2.AddComponent<Image>(Color{7, 0, 0, 255});
    back2.AddComponent<engine::ui::Canvas>(-100);
    Frame();

    RecordingPainter p;
    ui.Paint(p);
    std::vector<int> order;
    // Every image has its own red value, which serves as its id in the expected order. back has no
    // Canvas and lands between -100 and 100.
    for (auto& c : p.calls) order.push_back(c.color.r);
    EXPECT_EQ(order, (std::vector<int>{7, 1, 2, 5, 6}));
}

}  // namespace
}  // namespace uitest
