#pragma once
// The drawing front end: a window (portrait by default, resizable, letterboxed) or a
// headless offscreen frame. Both draw the frame in memory the same way, so screenshots
// of both are alike; a window then shows that frame scaled.
// Knows nothing of objects or widgets; those draw through it.
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScreenCapture.h"
#include "engine/sdl/DrawTypes.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/RendererRaster.h"
#include "engine/sdl/TextRenderer.h"

namespace engine::sdl {

enum class DisplayMode { Window, Headless };

struct RendererConfig {
    DisplayMode mode = DisplayMode::Window;
    int width = 540;   // logical pixels: the layout's coordinate space
    int height = 960;
    std::string title = "Qilaa";
    bool vsync = true;
    int framesPerSecond = 60;  // a window without vsync waits in EndFrame to keep this pace
    // Show the window's frame through the GPU instead of SDL's software presenter.
    bool accelerated = false;
    // Fills, corners and text written straight into the frame; off, everything goes
    // through SDL's software renderer (several times slower, the same picture).
    bool drawInMemory = true;
};

// A picture the renderer holds; refer to it by this value. Drawing a released image
// draws nothing.
struct Image {
    std::uint32_t id = 0;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return id != 0; }
};

struct ImageLoad {
    Image image;
    std::string error;
};

// The whole frame as drawn, 0xAARRGGBB per pixel, row by row.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    Color At(int x, int y) const;
    // The pixels as RGB bytes, 3 a pixel, row by row: what a PNG is made from.
    std::string Rgb() const;
};

class Renderer;

struct RendererOpen {
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

class Renderer : public engine::ScreenCapture {
    struct Key {};

public:
    static RendererOpen Open(const RendererConfig& config);
    Renderer(Key, const RendererConfig& config);  // through Open only
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer() override;

    DisplayMode Mode() const { return config_.mode; }
    Size LogicalSize() const { return {config_.width, config_.height}; }
    // True when presenting waits for the display; otherwise EndFrame paces a window
    // itself. Headless frames never wait.
    bool HasVsync() const { return vsync_; }
    // The window for event handling; null when headless.
    SDL_Window* Window() const { return window_; }

    void BeginFrame(Color clear);
    void FillRect(Rect rect, Color color);
    // Corners are circle quarters with anti-aliased edges; a radius of half the height
    // makes a pill.
    void FillRoundedRect(Rect rect, int radius, Color color);
    void DrawText(const TextStyle& style, Rect rect, std::span<const std::string> lines,
                  TextAlign align = {});
    // Splits on '\n'; the text must already be shaped.
    void DrawText(const TextStyle& style, Rect rect, std::string_view text, TextAlign align = {});
    Size MeasureText(const TextStyle& style, std::span<const std::string> lines);
    Size MeasureText(const TextStyle& style, std::string_view text);
    void DrawImage(const Image& image, Rect dst, Color tint = {255, 255, 255, 255});
    // Limits later drawing to rect until cleared with nullopt; every frame starts unclipped.
    void SetClip(std::optional<Rect> rect);
    void EndFrame();

    ImageLoad LoadImage(const std::filesystem::path& file);
    // Pictures downloaded into memory (PNG, JPEG).
    ImageLoad LoadImage(std::span<const std::byte> bytes);
    // Pictures the game drew itself (SVG text, bitmaps made in code), in any format SDL_image reads.
    ImageLoad LoadOwnArt(std::span<const std::byte> bytes);
    void ReleaseImage(const Image& image);

    std::optional<Frame> ReadFrame();
    std::optional<CapturedScreen> CaptureScreen() override;
    Status SaveScreenshot(const std::filesystem::path& file);

private:
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

    Status OpenWindow();
    Status OpenHeadless();
    Status OpenFrame();
    Status Finish();
    ImageLoad AdoptSurface(SDL_Surface* surface, const std::string& what);
    // Top-left, top-right, bottom-left, bottom-right.
    using CornerSet = std::array<TexturePtr, 4>;
    const CornerSet* Corners(int radius);
    const std::array<Coverage, 4>* CornerMasks(int radius);
    void ClearNow();
    void Pace();
    void Present();
    // Copies the frame into shown_; true when it differs from what was there.
    bool FrameChanged();
    static int WatchWindow(void* self, SDL_Event* event);

    RendererConfig config_;
    bool runtime_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* frame_ = nullptr;        // the frame as drawn, window or not
    SDL_Renderer* renderer_ = nullptr;    // draws pictures into frame_
    SDL_Renderer* presenter_ = nullptr;   // window only: shows the frame
    TexturePtr canvas_;  // window only: the frame at logical size, scaled onto the window
    std::vector<std::byte> shown_;        // window only: the frame last shown
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool damaged_ = true;                 // the window asked to be painted again
    bool watching_ = false;
    bool vsync_ = false;
    std::uint64_t lastPresent_ = 0;  // performance counter ticks
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<TextRenderer> text_;
    std::map<std::uint32_t, TexturePtr> images_;
    std::map<int, CornerSet> corners_;  // anti-aliased quarter circles by radius
    std::map<int, std::array<Coverage, 4>> cornerMasks_;  // the same, drawn into memory
    // Headless only: fills, corners and text are written straight into the frame.
    std::unique_ptr<Raster> raster_;
    std::optional<Color> pendingClear_;  // the frame's clear, until something is drawn
    bool clipped_ = false;
    SDL_Rect clip_{};
    std::uint32_t nextImage_ = 1;
};

}  // namespace engine::sdl
