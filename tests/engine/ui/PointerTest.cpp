/*
 * Drives pointer presses, moves, releases and wheel turns into the UI and checks which widget
 * answers. Buttons come from a shared helper that ties each one to a counter, which the tests
 * compare after a tap. The scroll tests build on the same fixture with a 400 high view over 1000
 * high content. Each test steps a frame after building its widgets and before the first tap.
 */
#include <gtest/gtest.h>

#include "support/Subscriptions.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "UiFixture.h"

namespace uitest {
namespace {

class Pointer : public UiFixture {
protected:
    testutil::Subscriptions subs;
    // The listener keeps a reference to clicks, so the counter has to live for as long as taps can
    // reach the button.
    Button& MakeButton(const std::string& name, float x, float y, float w, float h, int& clicks,
                       engine::GameObject* parent = nullptr) {
        auto& o = At(name, x, y, w, h, parent);
        o.AddComponent<Image>(style::kPrimary);
        auto& b = o.AddComponent<Button>();
        subs += b.OnClick.Add([&clicks] { ++clicks; });
        return b;
    }
};

TEST_F(Pointer, TopmostTargetTakesTheTapAndFullScreenPanelsBlock) {
    int under = 0, over = 0;
    MakeButton("under", 100, 100, 200, 100, under);
    MakeButton("over", 150, 120, 200, 100, over);  // made later: drawn above
    Frame();
    Tap({160, 150});  // both cover this point
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    Tap({110, 110});  // only the lower one
    EXPECT_EQ(under, 1);

    // A see-through panel that is not a raycast target lets taps through...
    auto& veil = At("veil", 0, 0, 540, 960);
    auto& veilImage = veil.AddComponent<Image>(style::kOverlay, false);
    Frame();
    Tap({160, 150});
    EXPECT_EQ(over, 2);
    // ...a raycast target blocks everything below it...
    veilImage.SetRaycastTarget(true);
    // No frame is stepped since the flag changed: the hit test must see it at once.
    EXPECT_EQ(ui.HitTest({160, 150}), &veil);
    Tap({160, 150});
    EXPECT_EQ(over, 2);
    // ...unless its group lets taps pass.
    veil.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    Frame();
    Tap({160, 150});
    EXPECT_EQ(over, 3);
}

TEST_F(Pointer, ClickNeedsReleaseOverAnInteractableActiveButton) {
    int clicks = 0;
    auto& b = MakeButton("b", 100, 100, 200, 100, clicks);
    Frame();
    auto* image = b.Owner().GetComponent<Image>();

    // Down and up are sent apart, not through Tap, so the pressed state can be seen in between.
    ui.PointerDown({150, 150});
    Frame();
    EXPECT_TRUE(b.Pressed());
    EXPECT_EQ(image->Tint(), style::kPressedTint);
    ui.PointerUp({500, 900});  // slid off before letting go
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b.Pressed());

    b.SetInteractable(false);
    EXPECT_EQ(image->Tint(), style::kDisabledTint);
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    b.SetInteractable(true);

    auto& group = b.Owner().AddComponent<CanvasGroup>();
    group.SetInteractable(false);
    Frame();
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    // Turned back on so that the inactive object alone refuses the next tap.
    group.SetInteractable(true);

    b.Owner().SetActive(false);
    Frame();
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    b.Owner().SetActive(true);
    Frame();
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, ButtonDestroyedByItsOwnClickIsSafe) {
    int clicks = 0;
    auto& b = MakeButton("b", 0, 0, 100, 100, clicks);
    subs += b.OnClick.Add([&b] { b.Owner().Destroy(); });
    Frame();
    // The first tap both counts and destroys the button; the second finds no button there, so the
    // count stays at 1.
    Tap({50, 50});
    Tap({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(engine.Scenes().Find("b"));
}

TEST_F(Pointer, ToggleFlipsAndShowsItsMark) {
    auto& o = At("sound", 0, 0, 100, 60);
    o.AddComponent<Image>();
    auto& mark = At("mark", 0, 0, 20, 20, &o);
    auto& t = o.AddComponent<Toggle>(true);
    t.SetCheckmark(&mark);
    std::vector<bool> seen;
    subs += t.OnValueChanged.Add([&](bool on) { seen.push_back(on); });
    Frame();
    Tap({50, 30});
    EXPECT_FALSE(t.IsOn());
    EXPECT_FALSE(mark.ActiveSelf());
    Tap({50, 30});
    // Two taps gave false and then true; this silent change adds no third entry, yet the mark
    // still follows.
    t.SetIsOn(false, false);  // set from code without telling anyone
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(mark.ActiveSelf());
}

class Scrolling : public Pointer {
protected:
    void SetUp() override {
        // The view covers y 100 to 500. With no scrolling, row is at 120 to 200 on screen and deep
        // at 1000 to 1080.
        auto& view = At("view", 0, 100, 540, 400);
        view.AddComponent<Image>(style::kPanel);
        scroll = &view.AddComponent<ScrollView>();
        auto& content = engine.CreateObject("content", &view);
        auto& rt = content.AddComponent<RectTransform>();
        rt.SetSizeDelta({0, 1000});
        scroll->SetContent(&rt);
        MakeButton("row", 0, 20, 540, 80, clicks, &content);
        MakeButton("deep", 0, 900, 540, 80, deepClicks, &content);  // below the viewport
        Frame();
    }
    void Drag(Vec2 from, Vec2 to) {
        ui.PointerDown(from);
        ui.PointerMove({from.x, (from.y + to.y) / 2});
        ui.PointerMove(to);
        ui.PointerUp(to);
        Frame();
    }
    ScrollView* scroll = nullptr;
    int clicks = 0;
    int deepClicks = 0;
};

TEST_F(Scrolling, DragsAndWheelStayWithinTheContent) {
    EXPECT_EQ(scroll->MaxOffset(), 600);
    EXPECT_EQ(scroll->NormalizedPosition(), 1);
    Drag({270, 400}, {270, 150});  // finger up: content up
    EXPECT_EQ(scroll->Offset(), 250);
    // Two drags of 340 from 250 would reach 930, but the offset stops at 1000 - 400 = 600.
    Drag({270, 450}, {270, 110});
    Drag({270, 450}, {270, 110});
    EXPECT_EQ(scroll->Offset(), 600);
    EXPECT_EQ(scroll->NormalizedPosition(), 0);
    ui.Wheel({270, 300}, 2);
    Frame();
    EXPECT_EQ(scroll->Offset(), 600 - 2 * scroll->WheelStep());
    ui.Wheel({270, 300}, 100);
    Frame();
    EXPECT_EQ(scroll->Offset(), 0);
    // Content that shrinks pulls the view back in range.
    scroll->SetOffset(600);
    scroll->Content()->SetSizeDelta({0, 500});
    // 500 high content in a 400 high view leaves 100 to scroll.
    Frame();
    EXPECT_EQ(scroll->Offset(), 100);
}

TEST_F(Scrolling, DragStartedOnAButtonScrollsInsteadOfClicking) {
    // The drag carries row up by 40, to 80 to 160 on screen, so the release at 120 is still over
    // it: the click is withheld because of the drag, not for a release beside the button.
    Drag({270, 160}, {270, 120});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(scroll->Offset(), 40);
    scroll->SetOffset(0);
    Tap({270, 160});
    EXPECT_EQ(clicks, 1);
    // Content outside the viewport is clipped away: taps there do not reach it.
    EXPECT_EQ(ui.HitTest({270, 1040 - 100}), nullptr);
    scroll->SetNormalizedPosition(0);
    Frame();
    // View top 100, deep's place 900, scrolled by 600, plus half its height of 80: y 440 is the
    // button's middle.
    Tap({270, 100 + 900 - 600 + 40});
    EXPECT_EQ(deepClicks, 1);
}

}  // namespace
}  // namespace uitest
