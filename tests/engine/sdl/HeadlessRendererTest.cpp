// Draws into the offscreen frame and checks the pixels, so what the automation driver
// captures is known to show the text where the layout put it.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/sdl/Renderer.h"
#include "platform/text/ArabicShaper.h"

namespace {

using engine::sdl::Color;
using engine::sdl::DisplayMode;
using engine::sdl::DrawingSurface;
using engine::sdl::Frame;
using engine::sdl::HAlign;
using engine::sdl::ImageStore;
using engine::sdl::Rect;
using engine::sdl::Renderer;
using engine::sdl::TextStyle;
using engine::sdl::VAlign;
using platform::text::ArabicShaper;

// InkIn counts a pixel as ink when it differs from this colour, so something drawn in exactly this
// colour would go unnoticed.
constexpr Color kBackground{20, 30, 60, 255};

// Alpha is left out of the comparison, so two colours that differ only in alpha count as the same.
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Columns and rows of the area that differ from the background.
struct Ink {
    // The bounds are inclusive. They start inside out, left and top at 2^30 and right and bottom
    // at -1, so the first inked pixel replaces all four and an area without ink keeps right at -1,
    // which is what any() tests.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool any() const { return right >= 0; }
};

// The scan covers x from area.x up to but not including area.x + area.w, and likewise for y. The
// area is not clipped here, so pass one that lies inside the frame.
Ink InkIn(const Frame& frame, Rect area) {
    Ink ink;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            if (!Same(frame.At(x, y), kBackground)) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

// Each test gets its own 540 by 960 offscreen renderer with a frame already begun. A test draws
// through surface, calls Capture to finish the frame and get its pixels, and must call BeginFrame
// again before drawing another.
class HeadlessRenderer : public testing::Test {
protected:
    void SetUp() override {
        auto open = Renderer::Open({DisplayMode::Headless, 540, 960});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with the
        // pointers below still null.
        ASSERT_TRUE(open) << open.error().message;
        renderer = std::move(*open);
        // Both pointers are borrowed from the renderer and must not be used after it is gone.
        surface = &renderer->GetSurface();
        images = &renderer->GetImages();
        surface->BeginFrame(kBackground);
    }

    // The frame is ended before it is read back. ASSERT macros need a function that returns void,
    // so a failed read is recorded with EXPECT and an empty Frame is handed back.
    Frame Capture() {
        renderer->EndFrame();
        std::optional<Frame> frame = renderer->GetDisplay().ReadFrame();
        EXPECT_TRUE(frame.has_value());
        return frame.value_or(Frame{});
    }

    std::filesystem::path TempDir() {
        // The process id and the test name keep parallel runs and different tests out of each
        // other's files.
        auto dir = std::filesystem::temp_directory_path() /
                   ("qilaa_render_" + std::to_string(::getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run are removed, but the directory is not created. The tests
        // rely on SaveScreenshot to create the missing parents.
        std::filesystem::remove_all(dir);
        return dir;
    }

    std::unique_ptr<Renderer> renderer;
    DrawingSurface* surface = nullptr;
    ImageStore* images = nullptr;
};

TEST_F(HeadlessRenderer, ArabicLinesAreRightAlignedAndTheScreenshotIsWritten) {
    // The box spans x from 20 to 520. The ink must therefore end between 512 and 520, and start to
    // the right of 270, the middle of the box.
    const Rect box{20, 100, 500, 200};
    // No alignment is passed, so the right edge has to follow from the Arabic text itself.
    surface->DrawText(TextStyle{28}, box, ArabicShaper::Shape("مرحبا\nلديك 25 ذهبة"));
    const Frame frame = Capture();
    ASSERT_EQ(frame.width, 540);
    ASSERT_EQ(frame.height, 960);

    const Ink ink = InkIn(frame, {0, 0, 540, 960});
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.right, box.x + box.w - 8) << "text must end at the right edge";
    EXPECT_LE(ink.right, box.x + box.w);
    EXPECT_GT(ink.left, box.x + box.w / 2) << "short lines stay on the right half";
    EXPECT_GE(ink.top, box.y);
    // Both lines were drawn, the second below the first.
    EXPECT_TRUE(InkIn(frame, {box.x, box.y, box.w, 40}).any());
    // This band covers rows 150 to 189, clear of the first band's rows 100 to 139, so ink from one
    // band cannot satisfy the check on the other.
    EXPECT_TRUE(InkIn(frame, {box.x, box.y + 50, box.w, 40}).any());

    // Neither the temporary directory nor shots exists yet, so the save also has to create both
    // levels.
    const auto file = TempDir() / "shots" / "frame.png";
    ASSERT_TRUE(renderer->GetDisplay().SaveScreenshot(file).ok());
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 540);
    EXPECT_EQ(png->h, 960);
    // Compressed, and it decodes to exactly the pixels drawn.
    EXPECT_LT(std::filesystem::file_size(file), 540u * 960u * 3u / 10u);
    // Converting to three bytes per pixel gives the decoded picture the same layout as
    // frame.Rgb(), whatever format the loader chose.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGB24, 0);
    ASSERT_NE(rgb, nullptr) << SDL_GetError();
    const std::string drawn = frame.Rgb();
    std::size_t differing = 0;
    // Rows are compared one at a time because SDL may pad them: a decoded row starts every pitch
    // bytes, while a drawn row is exactly 540 * 3 = 1620 bytes long.
    for (int y = 0; y < rgb->h; ++y)
        if (std::memcmp(static_cast<const char*>(rgb->pixels) + y * rgb->pitch, drawn.data() + y * 540 * 3, 540 * 3) != 0)
            ++differing;
    EXPECT_EQ(differing, 0u) << "rows that do not decode to what was drawn";
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(png);
    // Going up two levels from frame.png reaches the directory made by TempDir, so shots goes with
    // it.
    std::filesystem::remove_all(file.parent_path().parent_path());
}

TEST_F(HeadlessRenderer, AlignmentPlacesEachBlockInsideItsRectangle) {
    // The three rectangles do not overlap, so the ink found in one belongs to one text only.
    const Rect left{0, 0, 540, 60};
    const Rect centre{0, 100, 540, 60};
    const Rect middle{0, 300, 540, 200};
    surface->DrawText(TextStyle{28}, left, "Player 42");  // Latin: left on its own
    surface->DrawText(TextStyle{28}, centre, ArabicShaper::Shape("حسناً"), {HAlign::Center, VAlign::Top});
    surface->DrawText(TextStyle{28}, middle, "OK", {HAlign::Right, VAlign::Middle});
    const Frame frame = Capture();

    const Ink a = InkIn(frame, left);
    ASSERT_TRUE(a.any());
    // The left edge is 0 and a few pixels are allowed for the space before the first glyph. The
    // text must also end before 270, half the width, which rules out centred or right-aligned
    // text.
    EXPECT_LE(a.left, 4);
    EXPECT_LT(a.right, 270);

    const Ink c = InkIn(frame, centre);
    ASSERT_TRUE(c.any());
    // The rectangle starts at 0 and is 540 wide, so its centre is 270. The midpoint of the ink is
    // compared, which works for any text width.
    EXPECT_NEAR((c.left + c.right) / 2.0, 270.0, 4.0);

    const Ink m = InkIn(frame, middle);
    ASSERT_TRUE(m.any());
    // The middle of the rectangle is 300 + 200 / 2 = 400. The tolerance is wider than for the
    // horizontal check because capitals do not fill a line's height evenly above and below.
    EXPECT_NEAR((m.top + m.bottom) / 2.0, 400.0, 12.0);
    EXPECT_GE(m.right, 530);
}

TEST_F(HeadlessRenderer, MeasuresLinesAndTheirHeight) {
    const TextStyle style{28};
    const std::vector<std::string> one{"Player 42"};
    // The second line is the longer one, so the block's width has to come from the widest line and
    // not from the first.
    const std::vector<std::string> two{"Player 42", ArabicShaper::Shape("لديك 25 ذهبة لديك")};
    const auto a = surface->MeasureText(style, one);
    const auto b = surface->MeasureText(style, two);
    EXPECT_GT(a.w, 50);
    EXPECT_GT(b.w, a.w);
    // The height grows by the same amount for each line, with no extra gap added between two of
    // them.
    EXPECT_EQ(b.h, 2 * a.h);
    // Spaces at the ends (left by line splitting) do not count.
    EXPECT_EQ(surface->MeasureText(style, " Player 42 ").w, a.w);
}

TEST_F(HeadlessRenderer, RoundedCornersStayOpenAndTheBodyIsFilled) {
    const Color green{60, 180, 90, 255};
    // The radius of 40 is half the height of 80, so both ends are half circles. The shape covers x
    // 100 to 299 and y 100 to 179, which makes (299, 179) its last corner pixel.
    surface->FillRoundedRect({100, 100, 200, 80}, 40, green);
    surface->FillRect({400, 400, 10, 10}, Color{255, 0, 0, 255});
    const Frame frame = Capture();
    EXPECT_TRUE(Same(frame.At(100, 100), kBackground));   // outside the arc
    EXPECT_TRUE(Same(frame.At(299, 179), kBackground));
    EXPECT_TRUE(Same(frame.At(200, 140), green));         // body
    EXPECT_TRUE(Same(frame.At(101, 140), green));         // middle of the round side
    EXPECT_TRUE(Same(frame.At(200, 100), green));         // top edge between the arcs
    // The left arcs are centred on (140, 140). The middle of this pixel, (111.5, 111.5), is about
    // 40.3 away from there, just past the radius of 40, so the pixel is only partly covered.
    const Color edge = frame.At(111, 111);                // on the arc: blended
    EXPECT_FALSE(Same(edge, kBackground));
    EXPECT_FALSE(Same(edge, green));
    EXPECT_TRUE(Same(frame.At(405, 405), Color{255, 0, 0, 255}));
}

TEST_F(HeadlessRenderer, PicturesLoadFromFilesAndDownloadedBytes) {
    // Make a small PNG with the renderer itself: a red square on the background.
    surface->FillRect({0, 0, 540, 960}, Color{255, 0, 0, 255});
    // The frame has to be ended before SaveScreenshot, which then writes the finished red picture.
    renderer->EndFrame();
    const auto dir = TempDir();
    const auto file = dir / "red.png";
    ASSERT_TRUE(renderer->GetDisplay().SaveScreenshot(file).ok());
    // Binary mode keeps the PNG bytes unchanged on platforms that translate line endings.
    std::ifstream in(file, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* begin = reinterpret_cast<const std::byte*>(raw.data());
    const std::vector<std::byte> bytes(begin, begin + raw.size());

    // The same picture comes in by both routes, by path and as bytes in memory, giving two handles
    // that are drawn and released separately below.
    const auto fromFile = images->LoadImage(file);
    const auto fromBytes = images->LoadImage(std::span<const std::byte>(bytes));
    ASSERT_TRUE(fromFile) << fromFile.error().message;
    ASSERT_TRUE(fromBytes) << fromBytes.error().message;
    EXPECT_EQ(fromBytes->width, 540);
    EXPECT_EQ(fromBytes->height, 960);

    // The new frame clears the red fill, so red found later can only come from a drawn picture.
    surface->BeginFrame(kBackground);
    // The 540 by 960 picture is scaled to a tenth, 54 by 96, and covers x 10 to 63 and y 10 to
    // 105. The pixel checked at (30, 50) lies inside that.
    surface->DrawImage(*fromBytes, {10, 10, 54, 96});
    images->ReleaseImage(*fromFile);
    surface->DrawImage(*fromFile, {300, 300, 54, 96});  // released: nothing drawn
    const Frame frame = Capture();
    EXPECT_TRUE(Same(frame.At(30, 50), Color{255, 0, 0, 255}));
    // This point is inside the rectangle given for the released picture, x 300 to 353 and y 300 to
    // 395, so it would be red if the old handle still drew.
    EXPECT_TRUE(Same(frame.At(320, 340), kBackground));
    std::filesystem::remove_all(dir);
}

TEST_F(HeadlessRenderer, BrokenPicturesAndUnwritablePathsReportErrors) {
    const std::vector<std::byte> junk(64, std::byte{0x5A});
    const auto bad = images->LoadImage(std::span<const std::byte>(junk));
    ASSERT_FALSE(bad);
    EXPECT_FALSE(bad.error().message.empty());
    // An empty span, such as an empty download, must come back as an error with a message.
    const auto none = images->LoadImage(std::span<const std::byte>());
    ASSERT_FALSE(none);
    EXPECT_FALSE(none.error().message.empty());
    // A download is decoded only as PNG or JPEG, whatever other decoders SDL_image has.
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)";
    const auto* svgBytes = reinterpret_cast<const std::byte*>(svg.data());
    const auto notPicture = images->LoadImage(std::span<const std::byte>(svgBytes, svg.size()));
    ASSERT_FALSE(notPicture);
    EXPECT_NE(notPicture.error().message.find("not a PNG or JPEG"), std::string::npos) << notPicture.error().message;
    // The same SVG as the game's own art is drawn.
    const auto ownArt = images->LoadOwnArt(std::span<const std::byte>(svgBytes, svg.size()));
    // The bytes refused by LoadImage just above are accepted here, so the format limit belongs to
    // LoadImage and not to the decoder. The width of 4 comes from the SVG's own width attribute.
    ASSERT_TRUE(ownArt) << ownArt.error().message;
    EXPECT_EQ(ownArt->width, 4);
    const std::vector<std::byte> truncatedPng{std::byte{0x89}, std::byte{'P'}, std::byte{'N'}, std::byte{'G'},
                                              std::byte{'\r'}, std::byte{'\n'}, std::byte{0x1A}, std::byte{'\n'}};
    EXPECT_FALSE(images->LoadImage(std::span<const std::byte>(truncatedPng)));
    // A 1x1 header followed by a chunk that claims 1.6 GB: refused before the decoder
    // spends seconds reading and checksumming past the end (found by fuzzing).
    const std::vector<unsigned> overlong{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                         0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00,
                                         0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x60, 0x00, 0x70, 0x6f, 0x73, 0x74,
                                         0x73, 0x63, 0x72, 0x00, 0x00, 0x02, 0x00, 0x01, 0x48, 0xaf, 0xa4, 0x71};
    std::vector<std::byte> overlongBytes;
    for (unsigned b : overlong) overlongBytes.push_back(static_cast<std::byte>(b));
    const auto damaged = images->LoadImage(std::span<const std::byte>(overlongBytes));
    ASSERT_FALSE(damaged);
    // The wording is checked as well, so a refusal for some other reason does not pass for this
    // one.
    EXPECT_NE(damaged.error().message.find("a damaged PNG picture"), std::string::npos) << damaged.error().message;
    const auto missing = images->LoadImage("/nonexistent/picture.png");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().message.empty());
    // Directories cannot be created under /proc on Linux, not even by root, so the save fails
    // whichever user runs the tests. The error must name the file.
    const auto saved = renderer->GetDisplay().SaveScreenshot("/proc/qilaa/cannot/frame.png");
    EXPECT_FALSE(saved.ok());
    EXPECT_NE(saved.error.find("frame.png"), std::string::npos) << saved.error;
}

// Scoped change of an environment variable.
class EnvOverride {
public:
    // The current value is remembered and the variable then removed, so the test starts without it
    // and may set its own. Only the pointer to the name is kept, so pass a string literal or
    // something that lives as long.
    explicit EnvOverride(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) {
            // The value is copied into a string because the pointer from getenv may no longer be
            // valid after unsetenv.
            old_ = v;
        }
        ::unsetenv(name);
    }
    ~EnvOverride() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WindowRenderer, WithoutADisplayTheErrorSaysHowToRunHeadless) {
    // Without the first two variables SDL finds neither an X11 nor a Wayland display. The third is
    // cleared too, since a forced driver such as dummy could let the window open after all.
    EnvOverride display("DISPLAY");
    EnvOverride wayland("WAYLAND_DISPLAY");
    EnvOverride driver("SDL_VIDEODRIVER");
    auto open = Renderer::Open({DisplayMode::Window, 540, 960});
    ASSERT_FALSE(open);
    const std::string& error = open.error().message;
    // The message must both state the problem and name the option that avoids it.
    EXPECT_NE(error.find("No display"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

TEST(WindowRenderer, DummyDriverWindowDrawsTheSameFrame) {
    // The dummy driver stands in for a real display server here.
    EnvOverride driver("SDL_VIDEODRIVER");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL reads the driver variable when its video part starts, so it has to be set before this
    // call and can be removed right after.
    auto open = Renderer::Open({DisplayMode::Window, 270, 480});
    ::unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(open) << open.error().message;
    // The first star unwraps the result and the second the unique_ptr inside it. The reference is
    // valid only while open lives.
    auto& r = **open;
    r.GetSurface().BeginFrame(kBackground);
    r.GetSurface().DrawText(TextStyle{28}, {0, 0, 270, 100}, ArabicShaper::Shape("مرحبا"));
    r.EndFrame();
    const auto frame = r.GetDisplay().ReadFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width, 270);
    const Ink ink = InkIn(*frame, {0, 0, 270, 480});
    ASSERT_TRUE(ink.any());
    // The last column is 269, so Arabic text that keeps to the right edge has its ink end within
    // ten pixels of it.
    EXPECT_GE(ink.right, 260);
}

}  // namespace

namespace {

using engine::sdl::FontCache;
using engine::sdl::FontPair;
using engine::sdl::TextRenderer;

TEST_F(HeadlessRenderer, LettersTakeTheFaceOfTheirScriptAndNeutralsStayWithTheirRun) {
    FontCache cache;
    const auto found = cache.Get(28, false);
    ASSERT_TRUE(found) << found.error().message;
    const FontPair* fonts = *found;
    // With a single face for both scripts the pointers are equal and the checks below could not
    // tell the runs apart, so the test is skipped.
    if (fonts->arabic == fonts->latin) {
        GTEST_SKIP() << "one face covers both scripts here";
    }
    // Returns one font per run, so comparing the list checks both the number of runs and the face
    // of each.
    auto faces = [&](std::string_view line) {
        std::vector<TTF_Font*> result;
        for (const auto& run : TextRenderer::SplitRuns(*fonts, line)) {
            result.push_back(run.font);
        }
        return result;
    };
    using Faces = std::vector<TTF_Font*>;
    EXPECT_EQ(faces("Player 42"), (Faces{fonts->latin}));
    // The digits come before any letter, so they have to join the Latin run that follows them and
    // not form a run of their own.
    EXPECT_EQ(faces("42 Player"), (Faces{fonts->latin}));
    EXPECT_EQ(faces(ArabicShaper::Shape("لديك 25 ذهبة")), (Faces{fonts->arabic}));
    // The runs follow the order of the shaped line, not the order typed: Ali is typed first but
    // comes out as the second run, at the right end.
    const auto mixed = TextRenderer::SplitRuns(*fonts, ArabicShaper::Shape("Ali علي"));
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].font, fonts->arabic);
    EXPECT_EQ(mixed[1].font, fonts->latin);
    // The text is exactly the three letters, so the space between the words is not part of the
    // Latin run.
    EXPECT_EQ(mixed[1].text, "Ali");
}

}  // namespace

namespace {

// Frames are drawn straight into memory, or (the reference) through SDL's software
// renderer; a window shows the same frame as a headless run. All must show the same
// picture and start every frame cleared.
std::unique_ptr<Renderer> OpenIn(DisplayMode mode, bool inMemory = true) {
    // Clearing the variable keeps a driver set in the environment from deciding how either mode
    // opens. Window mode then picks the dummy driver, which needs no display.
    EnvOverride driver("SDL_VIDEODRIVER");
    if (mode == DisplayMode::Window) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    engine::sdl::RendererConfig config;
    config.mode = mode;
    config.width = 270;
    config.height = 480;
    config.framesPerSecond = 0;
    // This chooses between the two drawing paths: true draws straight into memory, false goes
    // through SDL's software renderer.
    config.drawInMemory = inMemory;
    auto open = Renderer::Open(config);
    if (!open) {
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // null returned. Callers must check the pointer before using it.
        ADD_FAILURE() << open.error().message;
        return nullptr;
    }
    return std::move(*open);
}

// Unlike Capture this does not end the frame, so the caller must have called EndFrame first.
Frame Read(Renderer& r) {
    std::optional<Frame> frame = r.GetDisplay().ReadFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(Frame{});
}

// Opaque and translucent fills, corners, coloured and faded text, all partly clipped or
// hanging off the frame's edges.
void DrawScene(Renderer& r) {
    DrawingSurface& surface = r.GetSurface();
    surface.BeginFrame(kBackground);
    // The strip runs from x -20 to 290 on a frame 270 wide, so it hangs 20 pixels over both sides.
    surface.FillRect({-20, 20, 310, 60}, {200, 40, 40, 255});
    // This translucent fill crosses the red strip in rows 20 to 79, so the result there depends on
    // drawing order and blending.
    surface.FillRect({30, 10, 100, 200}, {40, 200, 90, 120});
    surface.FillRoundedRect({150, 100, 140, 70}, 24, {240, 190, 40, 255});
    surface.FillRoundedRect({20, 230, 120, 60}, 30, {90, 210, 240, 170});
    surface.DrawText(TextStyle{28, {255, 255, 255, 255}}, {0, 100, 270, 60}, ArabicShaper::Shape("مرحبا بك"));
    surface.DrawText(TextStyle{24, {20, 20, 20, 140}}, {-30, 300, 200, 40}, "Player 42");
    surface.FillRoundedRect({190, 250, 120, 120}, 60, {40, 58, 110, 120});  // a glow past the right edge
    // The clip leaves x 40 to 159 and y 340 to 389 open. The panel, circle and text that follow
    // all reach beyond it.
    surface.SetClip(Rect{40, 340, 120, 50});
    surface.FillRoundedRect({20, 320, 200, 100}, 20, {250, 250, 252, 255});
    surface.FillRoundedRect({15, 335, 60, 60}, 30, {46, 134, 222, 200});  // cut by the clip's left edge
    surface.DrawText(TextStyle{30, {200, 30, 30, 255}}, {0, 340, 270, 50}, ArabicShaper::Shape("الإعدادات"),
               {HAlign::Center, VAlign::Middle});
    // Without this the last shape would be cut away entirely, as it starts at row 440 and the clip
    // ends at 389. It hangs over the bottom right corner of the frame instead.
    surface.SetClip(std::nullopt);
    surface.FillRoundedRect({230, 440, 80, 80}, 16, {214, 64, 64, 255});
    r.EndFrame();
}

// The result is the largest difference in any one channel, not the sum: (250, 250, 252) against
// (247, 250, 250) gives 3.
int ChannelDiff(Color a, Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST(RendererModes, InMemoryDrawingMatchesTheSdlRendererAndTheWindowShowsIt) {
    auto headless = OpenIn(DisplayMode::Headless);
    auto reference = OpenIn(DisplayMode::Headless, false);
    auto window = OpenIn(DisplayMode::Window);
    ASSERT_TRUE(headless && reference && window);
    // Twice: the second frame is drawn from cached text and corners.
    for (int pass = 0; pass < 2; ++pass) {
        DrawScene(*headless);
        DrawScene(*reference);
        DrawScene(*window);
        const Frame a = Read(*headless);
        const Frame b = Read(*reference);
        // The loops below read both frames at the same coordinates, so the sizes have to agree
        // first.
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        int off = 0;
        int worst = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const int d = ChannelDiff(a.At(x, y), b.At(x, y));
                worst = std::max(worst, d);
                // The counter goes up only for pixels more than 6 apart, and the position is
                // stored just for the first of them. Worst is updated for every pixel, so it also
                // shows how near a passing frame came to the limit.
                if (d > 6 && off++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        // Blending rounds a little differently; anything more is a shape in the wrong place.
        EXPECT_EQ(off, 0) << "pass " << pass << ": first at " << firstX << "," << firstY << ", worst " << worst;
        // The window draws in memory like the headless run, so its pixels must be identical, with
        // no tolerance for rounding.
        EXPECT_EQ(Read(*window).pixels, a.pixels) << "pass " << pass;
        // The clip held: the white panel shows only inside it.
        EXPECT_TRUE(Same(a.At(30, 360), kBackground));
        EXPECT_TRUE(Same(a.At(100, 345), Color{250, 250, 252, 255}));
        // The panel reaches to x 219, but the clip ends at 159, so this point must still show the
        // background.
        EXPECT_TRUE(Same(a.At(170, 360), kBackground));
    }
}

TEST(RendererModes, EveryFrameStartsFromTheClearColour) {
    const Color red{255, 0, 0, 255};
    // Variant 0 draws in memory, 1 goes through SDL and 2 opens a window that draws in memory.
    for (int variant = 0; variant < 3; ++variant) {
        const DisplayMode mode = variant == 2 ? DisplayMode::Window : DisplayMode::Headless;
        SCOPED_TRACE(variant == 0 ? "in memory" : variant == 1 ? "through SDL" : "window");
        auto r = OpenIn(mode, variant != 1);
        ASSERT_TRUE(r);
        // Fills the frame with red and confirms it, so anything left over from the previous frame
        // shows up as red in the checks that follow.
        auto paintRed = [&] {
            r->GetSurface().BeginFrame(kBackground);
            r->GetSurface().FillRect({0, 0, 270, 480}, red);
            r->EndFrame();
            ASSERT_TRUE(Same(Read(*r).At(100, 100), red));
        };
        // Nothing drawn at all.
        paintRed();
        r->GetSurface().BeginFrame(kBackground);
        r->EndFrame();
        EXPECT_TRUE(Same(Read(*r).At(100, 100), kBackground));
        // The first drawing is clipped: the clear still covers the whole frame.
        paintRed();
        r->GetSurface().BeginFrame(kBackground);
        // The clip covers only 10 to 29 in both directions. The point (15, 15) is inside and turns
        // green, while (100, 100) is outside and must show the clear colour and not the old red.
        r->GetSurface().SetClip(Rect{10, 10, 20, 20});
        r->GetSurface().FillRect({0, 0, 270, 480}, {0, 255, 0, 255});
        r->EndFrame();
        Frame frame = Read(*r);
        EXPECT_TRUE(Same(frame.At(15, 15), Color{0, 255, 0, 255}));
        EXPECT_TRUE(Same(frame.At(100, 100), kBackground));
        // A translucent full-frame fill blends over the clear, not over the last frame.
        paintRed();
        // Clearing to black makes the sum plain: blue at alpha 128 over black gives about 128, and
        // a red channel above 0 would mean the last frame showed through.
        r->GetSurface().BeginFrame({0, 0, 0, 255});
        r->GetSurface().FillRect({0, 0, 270, 480}, {0, 0, 255, 128});
        r->EndFrame();
        frame = Read(*r);
        EXPECT_EQ(frame.At(100, 100).r, 0);
        EXPECT_NEAR(frame.At(100, 100).b, 128, 2);
        // The first drawing is text; the clear is not lost under it.
        paintRed();
        r->GetSurface().BeginFrame(kBackground);
        // The text keeps to the top 60 rows, so the pixel checked at row 300 can only come from
        // the clear.
        r->GetSurface().DrawText(TextStyle{28}, {0, 0, 270, 60}, "OK");
        r->EndFrame();
        EXPECT_TRUE(Same(Read(*r).At(200, 300), kBackground));
    }
}

}  // namespace

namespace {

// What the window itself shows, read back from its presenter.
std::optional<Color> WindowPixel(Renderer& r, int x, int y) {
    // SDL returns the renderer attached to the window, or null if it has none. Both that and a
    // failed read become nullopt.
    SDL_Renderer* presenter = SDL_GetRenderer(r.GetDisplay().Window());
    if (presenter == nullptr) return std::nullopt;
    std::uint32_t pixel = 0;
    const SDL_Rect one{x, y, 1, 1};
    // The final 4 is the pitch in bytes: one row of one pixel at four bytes.
    if (SDL_RenderReadPixels(presenter, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0) return std::nullopt;
    // In ARGB8888 red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest eight, and
    // each cast drops the bits above. For example 0xFFFF0A14 gives 255, 10, 20.
    return Color{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                 static_cast<std::uint8_t>(pixel), 255};
}

TEST(RendererModes, TheWindowShowsEveryChangedFrameAndKeepsAStillOne) {
    auto r = OpenIn(DisplayMode::Window);
    ASSERT_TRUE(r);
    auto frame = [&](Color c, Rect box) {
        r->GetSurface().BeginFrame(kBackground);
        r->GetSurface().FillRect(box, c);
        r->EndFrame();
    };
    const Color red{255, 0, 0, 255};
    const Color blue{0, 0, 255, 255};
    frame(red, {0, 0, 270, 480});
    // The reading is checked for a value first, because the lines below dereference it directly.
    ASSERT_TRUE(WindowPixel(*r, 100, 100).has_value()) << SDL_GetError();
    EXPECT_TRUE(Same(*WindowPixel(*r, 100, 100), red));
    frame(red, {0, 0, 270, 480});  // unchanged: nothing to show again, still on screen
    EXPECT_TRUE(Same(*WindowPixel(*r, 100, 100), red));
    frame(blue, {0, 0, 270, 480});
    EXPECT_TRUE(Same(*WindowPixel(*r, 100, 100), blue));
    // Only row 479 changes from blue to the background, so a comparison that stopped short of the
    // last row would leave the old blue on screen.
    frame(blue, {0, 0, 270, 479});  // one row differs, at the very bottom
    EXPECT_TRUE(Same(*WindowPixel(*r, 100, 479), kBackground));
}

}  // namespace
