// The game's own pictures: every icon, avatar, frame and the castle is vector art the
// renderer really draws (a broken SVG would draw nothing and say so only in a log), the
// avatar frame leaves its middle clear, and a player keeps one face.
#include <gtest/gtest.h>

#include <set>

#include "engine/sdl/Renderer.h"
#include "engine/sdl/RendererPainter.h"
#include "game/ui/Icons.h"
#include "game/ui/Palette.h"

namespace {

using engine::sdl::DisplayMode;
using engine::sdl::Renderer;

class IconsDraw : public testing::Test {
protected:
    void SetUp() override {
        auto open = Renderer::Open({DisplayMode::Headless, 256, 256});
        ASSERT_TRUE(open) << open.error().message;
        renderer = std::move(*open);
    }
    // The picture drawn over a black frame: how many of its pixels are not black, and
    // whether the centre pixel is.
    std::pair<int, bool> Draw(const engine::ui::Picture& picture) {
        engine::sdl::RendererPainter painter(*renderer);
        renderer->GetSurface().BeginFrame({0, 0, 0, 255});
        painter.DrawPicture(picture, {0, 0, 256, 256}, {255, 255, 255, 255});
        renderer->EndFrame();
        auto frame = renderer->GetDisplay().ReadFrame();
        if (!frame) return {0, false};
        int ink = 0;
        for (auto px : frame->pixels) ink += (px & 0xFFFFFF) != 0;
        return {ink, (frame->pixels[128 * 256 + 128] & 0xFFFFFF) != 0};
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(IconsDraw, EveryPictureOfTheGameIsDrawn) {
    for (int i = 0; i <= static_cast<int>(Icon::Lock); ++i) {
        const auto icon = static_cast<Icon>(i);
        EXPECT_GT(Draw(Icons::Get(icon)).first, 256 * 256 / 20) << "icon " << i << ":\n" << Icons::Svg(icon);
    }
    for (int v = 0; v < Icons::AvatarCount; ++v) EXPECT_GT(Draw(Icons::Avatar(v)).first, 256 * 256 / 2) << v;
    EXPECT_GT(Draw(Icons::Castle()).first, 256 * 256 / 10);
    // The frame covers the corners and leaves the disc in the middle for the avatar.
    const auto [ink, centre] = Draw(Icons::AvatarMask(palette::PanelDark));
    EXPECT_GT(ink, 256 * 256 / 8);
    EXPECT_FALSE(centre);
}

TEST(Icons, APlayerKeepsOneFaceAndTheFacesAreAllUsed) {
    EXPECT_EQ(Icons::AvatarFor("1042"), Icons::AvatarFor("1042"));
    EXPECT_EQ(Icons::AvatarFor(""), 0);
    std::set<int> used;
    for (int id = 1; id <= 60; ++id) {
        const int v = Icons::AvatarFor(std::to_string(id));
        EXPECT_GE(v, 0);
        EXPECT_LT(v, Icons::AvatarCount);
        used.insert(v);
    }
    EXPECT_EQ(used.size(), static_cast<std::size_t>(Icons::AvatarCount));
}

}  // namespace
