#include "engine/sdl/Display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/sdl/SdlRuntime.h"
#include "platform/Log.h"
#include "platform/PngEncoder.h"

namespace engine::sdl {
namespace {

constexpr const char* kHeadlessHint = "start with --headless to run without a window (screenshots still work)";

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

Display::Display(Key, const RendererConfig& config) : config_(config) {}

platform::Expected<std::unique_ptr<Display>> Display::Open(const RendererConfig& config) {
    if (config.width <= 0 || config.height <= 0) {
        return platform::Error{"The frame size must be positive, got " + std::to_string(config.width) + "x" +
                               std::to_string(config.height)};
    }
    // Pictures, corners and the scaled frame are filtered, not pixel-doubled; textures
    // take the hint when they are created.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    auto display = std::make_unique<Display>(Key{}, config);
    const Status status = config.mode == DisplayMode::Window ? display->OpenWindow() : display->OpenHeadless();
    if (!status.ok()) {
        return platform::Error{status.error};
    }
    return display;
}

Status Display::OpenWindow() {
    // Without a display server SDL would try console back ends and fail with a message
    // that does not help a player; say what to do instead.
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("SDL_VIDEODRIVER")) {
        return Status{std::string("No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): ") +
                      kHeadlessHint};
    }
    if (auto runtime = SdlRuntime::Acquire(true); !runtime) {
        return Status{"Could not open a window (" + runtime.error().message + "): " + kHeadlessHint};
    }
    runtime_ = true;
    // Fit the portrait frame on smaller screens; the layout itself never changes size.
    double scale = 1.0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        scale = std::min({1.0, 0.92 * usable.w / config_.width, 0.92 * usable.h / config_.height});
    }
    window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, static_cast<int>(config_.width * scale)),
                               std::max(1, static_cast<int>(config_.height * scale)),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        return Status{std::string("Could not open a window (") + SDL_GetError() + "): " + kHeadlessHint};
    }
    SDL_SetWindowMinimumSize(window_, config_.width / 4, config_.height / 4);
    SDL_AddEventWatch(&Display::WatchWindow, this);
    watching_ = true;
    // The frame itself is drawn in memory as when headless; the window only shows it,
    // scaled. That takes no GPU: SDL's software presenter avoids loading a GL driver,
    // which alone holds more memory than the rest of the game (a software GL driver
    // over 60 MB), and shader set-up that would stall the first frames.
    const Uint32 flags = config_.vsync ? Uint32{SDL_RENDERER_PRESENTVSYNC} : Uint32{0};
    if (config_.accelerated) {
        presenter_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | flags);
        if (presenter_ == nullptr) {
            platform::Log::Warning("No accelerated renderer ({}), presenting in software", SDL_GetError());
        }
    }
    if (presenter_ == nullptr) {
        // Otherwise SDL would back the software window with a GL texture after all.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Its vsync would be simulated at best; Show paces the window itself.
        presenter_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (presenter_ == nullptr) {
            // Video drivers without a plain window framebuffer need SDL's texture-backed one.
            platform::Log::Warning("No software window ({}), trying the GPU", SDL_GetError());
            SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
            presenter_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (presenter_ == nullptr) {
        presenter_ = SDL_CreateRenderer(window_, -1, flags);
    }
    if (presenter_ == nullptr) {
        return Status{std::string("Could not create a renderer: ") + SDL_GetError()};
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(presenter_, &info) == 0) {
        // The software presenter may claim vsync yet present at once; only a GPU one waits.
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        platform::Log::Info("Renderer: {}{}", info.name, (vsync_ ? " with vsync" : " without vsync"));
    }
    // Also makes SDL report mouse positions in the frame's own pixels.
    SDL_RenderSetLogicalSize(presenter_, config_.width, config_.height);
    canvas_.reset(SDL_CreateTexture(presenter_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    config_.width, config_.height));
    if (!canvas_) {
        return Status{std::string("Could not create the frame texture: ") + SDL_GetError()};
    }
    SDL_SetTextureBlendMode(canvas_.get(), SDL_BLENDMODE_NONE);
    return OpenFrame();
}

Status Display::OpenHeadless() {
    // A software renderer over a plain surface needs no video driver at all, so it runs
    // on machines with no display.
    if (auto runtime = SdlRuntime::Acquire(false); !runtime) {
        return Status{runtime.error().message};
    }
    runtime_ = true;
    return OpenFrame();
}

Status Display::OpenFrame() {
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, config_.width, config_.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (frame_ == nullptr) {
        return Status{std::string("Could not create the offscreen frame: ") + SDL_GetError()};
    }
    target_ = SDL_CreateSoftwareRenderer(frame_);
    if (target_ == nullptr) {
        return Status{std::string("Could not create the offscreen renderer: ") + SDL_GetError()};
    }
    return {};
}

Display::~Display() {
    if (watching_) {
        SDL_DelEventWatch(&Display::WatchWindow, this);
    }
    canvas_.reset();
    if (target_ != nullptr) {
        SDL_DestroyRenderer(target_);
    }
    if (presenter_ != nullptr) {
        SDL_DestroyRenderer(presenter_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (frame_ != nullptr) {
        SDL_FreeSurface(frame_);
    }
    if (runtime_) {
        SdlRuntime::Release(config_.mode == DisplayMode::Window);
    }
}

void Display::Show() {
    SDL_RenderPresent(target_);  // runs what the offscreen renderer still has queued
    if (presenter_ != nullptr) {
        Present();
    }
    if (window_ != nullptr && !vsync_ && config_.framesPerSecond > 0) {
        Pace();
    }
}

bool Display::FrameChanged() {
    const std::size_t rowBytes = static_cast<std::size_t>(config_.width) * 4;
    const std::size_t rows = static_cast<std::size_t>(config_.height);
    bool changed = shown_.size() != rowBytes * rows;
    if (changed) {
        shown_.assign(rowBytes * rows, std::byte{0});
    }
    const auto* pixels = static_cast<const std::byte*>(frame_->pixels);
    for (std::size_t y = 0; y < rows; ++y) {
        const std::byte* row = pixels + y * static_cast<std::size_t>(frame_->pitch);
        std::byte* kept = shown_.data() + y * rowBytes;
        if (changed || std::memcmp(row, kept, rowBytes) != 0) {
            std::memcpy(kept, row, rowBytes);
            changed = true;
        }
    }
    return changed;
}

void Display::Present() {
    int w = 0;
    int h = 0;
    const bool sized = SDL_GetRendererOutputSize(presenter_, &w, &h) == 0;
    // A presenter without vsync shows a frame only when it differs from the one on screen
    // (a still menu costs nothing to show, even in a large window), or when the window
    // needs repainting. With vsync, presenting is also what paces the loop.
    const bool resized = !sized || w != shownWidth_ || h != shownHeight_;
    const bool changed = FrameChanged();
    if (vsync_ || changed || resized || damaged_) {
        damaged_ = false;
        shownWidth_ = w;
        shownHeight_ = h;
        SDL_UpdateTexture(canvas_.get(), nullptr, shown_.data(), config_.width * 4);
        // Black bars only where the window's shape differs from the frame's; otherwise
        // the frame covers every pixel and clearing first would fill them all twice.
        if (!sized || static_cast<long long>(w) * config_.height != static_cast<long long>(h) * config_.width) {
            SDL_SetRenderDrawColor(presenter_, 0, 0, 0, 255);
            SDL_RenderClear(presenter_);
        }
        SDL_RenderCopy(presenter_, canvas_.get(), nullptr, nullptr);
        SDL_RenderPresent(presenter_);
    }
}

int Display::WatchWindow(void* self, SDL_Event* event) {
    auto* display = static_cast<Display*>(self);
    if (event->type == SDL_WINDOWEVENT && display->window_ != nullptr &&
        event->window.windowID == SDL_GetWindowID(display->window_)) {
        switch (event->window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                display->damaged_ = true;
                break;
            default:
                break;
        }
    }
    return 1;
}

void Display::Pace() {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t frameTicks = frequency / static_cast<std::uint64_t>(config_.framesPerSecond);
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (lastPresent_ != 0 && now - lastPresent_ < frameTicks) {
        const std::uint64_t waitMs = (frameTicks - (now - lastPresent_)) * 1000 / frequency;
        if (waitMs > 0) {
            SDL_Delay(static_cast<Uint32>(waitMs));
        }
        now = SDL_GetPerformanceCounter();
    }
    lastPresent_ = now;
}

std::optional<CapturedScreen> Display::CaptureScreen() {
    std::optional<Frame> frame = ReadFrame();
    if (!frame) return std::nullopt;
    return CapturedScreen{frame->width, frame->height, std::move(frame->pixels)};
}

std::optional<Frame> Display::ReadFrame() {
    Frame frame;
    frame.width = config_.width;
    frame.height = config_.height;
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    // Through the target, so drawing it still has queued lands first.
    const int result = SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                            frame.pixels.data(), frame.width * 4);
    if (result != 0) {
        platform::Log::Warning("Could not read the frame: {}", SDL_GetError());
        return std::nullopt;
    }
    return frame;
}

Status Display::SaveScreenshot(const std::filesystem::path& file) {
    std::optional<Frame> frame = ReadFrame();
    if (!frame) {
        return Status{std::string("Could not read the frame: ") + SDL_GetError()};
    }
    const std::optional<std::string> png = platform::EncodePng(frame->width, frame->height, frame->Rgb());
    if (!png) {
        return Status{"Could not encode the frame as PNG"};
    }
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png->data(), static_cast<std::streamsize>(png->size()));
    out.close();
    if (!out) {
        return Status{"Could not write " + file.string()};
    }
    return {};
}

}  // namespace engine::sdl
