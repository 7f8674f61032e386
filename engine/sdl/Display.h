#pragma once
// Where frames go: a window (portrait by default, resizable, letterboxed) or a headless
// offscreen frame. Both hold the frame in memory with the software renderer that draws
// into it (the target the drawing surface and the image store work on), so screenshots
// of both are alike; a window then shows that frame scaled. It also reads the frame
// back, for screenshots and shares.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ScreenCapture.h"
#include "engine/sdl/DrawTypes.h"
#include "engine/sdl/Frame.h"
#include "engine/sdl/RendererConfig.h"
#include "engine/sdl/Texture.h"
#include "platform/Expected.h"

namespace engine::sdl {

class Display : public engine::ScreenCapture {
    struct Key {};

public:
    static platform::Expected<std::unique_ptr<Display>> Open(const RendererConfig& config);
    Display(Key, const RendererConfig& config);  // through Open only
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display() override;

    DisplayMode Mode() const { return config_.mode; }
    Size LogicalSize() const { return {config_.width, config_.height}; }
    // True when showing a frame waits for the display; otherwise Show paces a window
    // itself. Headless frames never wait.
    bool HasVsync() const { return vsync_; }
    // The window for event handling; null when headless.
    SDL_Window* Window() const { return window_; }

    // The frame in memory, and the software renderer that draws into it.
    SDL_Surface* FrameSurface() const { return frame_; }
    SDL_Renderer* Target() const { return target_; }

    // After a frame is drawn: runs what the target still has queued; a window then shows
    // the frame (when it changed or the window needs painting) and keeps the pace.
    void Show();

    std::optional<Frame> ReadFrame();
    std::optional<CapturedScreen> CaptureScreen() override;
    Status SaveScreenshot(const std::filesystem::path& file);

private:
    Status OpenWindow();
    Status OpenHeadless();
    Status OpenFrame();
    void Pace();
    void Present();
    // Copies the frame into shown_; true when it differs from what was there.
    bool FrameChanged();
    static int WatchWindow(void* self, SDL_Event* event);

    RendererConfig config_;
    bool runtime_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* frame_ = nullptr;        // the frame as drawn, window or not
    SDL_Renderer* target_ = nullptr;      // draws into frame_
    SDL_Renderer* presenter_ = nullptr;   // window only: shows the frame
    TexturePtr canvas_;  // window only: the frame at logical size, scaled onto the window
    std::vector<std::byte> shown_;        // window only: the frame last shown
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool damaged_ = true;                 // the window asked to be painted again
    bool watching_ = false;
    bool vsync_ = false;
    std::uint64_t lastPresent_ = 0;  // performance counter ticks
};

}  // namespace engine::sdl
