// Widgets drawn through the real renderer offscreen: panels land on their layout
// rectangles, fades blend, and a scroll view clips its content to the viewport.
#include <gtest/gtest.h>

#include "engine/sdl/FrontEnd.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

namespace {

using namespace engine::ui;

// Each test gets a headless front end with a manual clock, so frames advance only through Step.
// Against the black background a zero channel means that nothing bright was drawn there.
class WidgetDrawing : public testing::Test {
protected:
    void SetUp() override {
        engine::sdl::FrontEndOptions options;
        options.headless = true;
        options.manualClock = true;
        auto open = engine::sdl::FrontEnd::Open(options);
        ASSERT_TRUE(open.frontEnd) << open.error;
        fe = std::move(open.frontEnd);
        fe->SetBackground({0, 0, 0, 255});
    }
    // Takes a rectangle measured from the parent's top left corner with y downwards. Anchors and
    // pivot sit at the top left, and y is negated because layout y points up: y = 100 becomes
    // -100.
    engine::GameObject& Panel(const std::string& name, RectF r, Color c, engine::GameObject* parent = nullptr) {
        auto& o = fe->GetEngine().CreateObject(name, parent);
        o.AddComponent<RectTransform>().SetAnchors({0, 1}, {0, 1}).SetPivot({0, 1}).SetSizeDelta({r.w, r.h})
            .SetAnchoredPosition({r.x, -r.y});
        o.AddComponent<Image>(c);
        return o;
    }
    engine::sdl::Color Pixel(int x, int y) {
        auto frame = fe->GetRenderer().GetDisplay().ReadFrame();
        return frame ? frame->At(x, y) : engine::sdl::Color{};
    }
    std::unique_ptr<engine::sdl::FrontEnd> fe;
};

TEST_F(WidgetDrawing, PanelsFadesAndScrollClipping) {
    Panel("red", {100, 100, 200, 100}, {255, 0, 0, 255});
    auto& faded = Panel("faded", {100, 300, 100, 100}, {0, 0, 255, 255});
    faded.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& view = Panel("view", {0, 500, 540, 100}, {0, 40, 0, 255});
    auto& content = fe->GetEngine().CreateObject("content", &view);
    auto& crt = content.AddComponent<RectTransform>();
    crt.SetSizeDelta({0, 400});
    view.AddComponent<ScrollView>().SetContent(&crt);
    // The panel's parent is the content object, so its position counts from the content and not
    // from the screen.
    Panel("tall", {0, 0, 540, 400}, {255, 255, 0, 255}, &content);
    // Layout and drawing happen in this step, so everything has to be set up before it.
    fe->Step(1.0 / 60);

    EXPECT_EQ(Pixel(150, 150).r, 255);
    EXPECT_EQ(Pixel(99, 150).r, 0);
    EXPECT_EQ(Pixel(300, 150).r, 0);  // right edge is exclusive
    const auto half = Pixel(150, 350);
    // Half of 255 over black is 127.5, hence 128 with a little room for rounding.
    EXPECT_NEAR(half.b, 128, 2);
    // The content is 400 tall but shows only inside the 100-pixel viewport.
    EXPECT_EQ(Pixel(270, 550).g, 255);
    // The viewport ends at row 600. Unclipped, the yellow panel would reach row 900 and cover this
    // point.
    EXPECT_EQ(Pixel(270, 650).g, 0);
}

}  // namespace
