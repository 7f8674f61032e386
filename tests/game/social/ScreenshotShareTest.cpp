// What a screenshot share uploads: the frame the renderer drew last, upright and in its
// own colours, as a PNG that an ordinary decoder reads back.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstring>

#include "engine/sdl/FrontEnd.h"
#include "game/social/SocialLoginSheet.h"
#include "game/ui/Widgets.h"
#include "modules/social/SocialsManager.h"
#include "platform/PngEncoder.h"

namespace {

using namespace engine::ui;
using Tovaro::Social::SocialsManager;

// Draws a scene with a known colour at each end, reads the frame back through the callback that
// ShareScreenFrom puts into SocialsManager, and takes it through EncodePng and SDL_image's
// decoder. Pixels of the decoded picture then show whether rows or colour channels changed places
// on the way. The callback sits in a slot shared by the whole process, so it is emptied before the
// test and again after it.
struct Rgb {
    int r, g, b;
    friend bool operator==(Rgb, Rgb) = default;
};

// Rows are found by pitch because SDL may pad them. Only BytesPerPixel bytes are copied into the
// zeroed word, so a 3-byte pixel does not pull in its neighbour. x and y must lie inside the
// surface.
Rgb PixelOf(SDL_Surface* s, int x, int y) {
    Uint32 p = 0;
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    std::memcpy(&p, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return {r, g, b};
}

TEST(ScreenshotShare, TheLastFrameBecomesAPngOfTheWholeScreenTheRightWayUp) {
    engine::sdl::FrontEndOptions options;
    options.headless = true;
    options.manualClock = true;
    auto open = engine::sdl::FrontEnd::Open(options);
    ASSERT_TRUE(open.frontEnd) << open.error;
    auto& fe = *open.frontEnd;
    fe.GetEngine().Scenes().RegisterScene("shot", [](engine::Scene& scene) {
        auto& root = scene.CreateObject("Root");
        Widgets::Layer(root, 0);
        // A red band along the top and a green one along the bottom tell up from down.
        auto& top = Widgets::Panel(root, "Top", {230, 20, 30, 255}, 0);
        top.GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({0, 100});
        auto& bottom = Widgets::Panel(root, "Bottom", {20, 200, 40, 255}, 0);
        bottom.GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0}).SetPivot({0.5f, 0}).SetSizeDelta({0, 100});
    });
    fe.GetEngine().Scenes().LoadScene("shot");
    fe.Step(1.0 / 60);
    fe.Step(1.0 / 60);

    // Emptied first, so that the check below passes only if ShareScreenFrom installed a reader.
    SocialsManager::ScreenReader() = nullptr;
    SocialLoginSheet::ShareScreenFrom(fe.GetRenderer().GetDisplay());
    ASSERT_TRUE(SocialsManager::ScreenReader());
    auto screen = SocialsManager::ScreenReader()();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, 540);
    ASSERT_EQ(screen->height, 960);
    ASSERT_EQ(screen->rgb.size(), 540u * 960u * 3u);

    const std::string png = platform::EncodePng(screen->width, screen->height, screen->rgb).value();
    // The raw frame has 1,555,200 bytes, so the PNG must stay under 77,760.
    EXPECT_LT(png.size(), screen->rgb.size() / 20) << "libpng compresses the flat bands";
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    // IMG_LoadPNG_RW leaves the stream open; closing it before the null check releases it on
    // failure too.
    SDL_RWclose(rw);
    ASSERT_NE(decoded, nullptr) << IMG_GetError();
    EXPECT_EQ(decoded->w, 540);
    EXPECT_EQ(decoded->h, 960);
    // Rows count from the top: 20 lies in the first 100 and 940 in the last 100. Swapped channels
    // would give {30, 20, 230} here.
    EXPECT_EQ(PixelOf(decoded, 270, 20), (Rgb{230, 20, 30}));
    EXPECT_EQ(PixelOf(decoded, 270, 940), (Rgb{20, 200, 40}));
    EXPECT_EQ(PixelOf(decoded, 270, 480), (Rgb{18, 28, 58})) << "the game's background between the bands";
    SDL_FreeSurface(decoded);
    SocialsManager::ScreenReader() = nullptr;
}

}  // namespace
