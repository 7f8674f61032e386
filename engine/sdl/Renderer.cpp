#include "engine/sdl/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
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

SDL_Rect ToSdl(Rect r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

// A quarter circle of radius r, white, with the circle's centre at the texture's corner
// opposite to the one it rounds (top-left corner: centre at the lower right); coverage is
// sampled 4x4 per pixel so the curve is smooth at any radius. Each of the four corners
// gets its own texture: a flipped copy is far slower to draw than a plain one.
SDL_Surface* MakeCorner(int r, bool right, bool bottom) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, r, r, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    constexpr int kSamples = 4;
    const double radius = r;
    auto* rows = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < r; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * surface->pitch);
        const int my = bottom ? r - 1 - y : y;
        for (int x = 0; x < r; ++x) {
            const int mx = right ? r - 1 - x : x;
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double dx = radius - (mx + (sx + 0.5) / kSamples);
                    const double dy = radius - (my + (sy + 0.5) / kSamples);
                    inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
                }
            }
            const auto alpha = static_cast<std::uint32_t>(inside * 255 / (kSamples * kSamples));
            row[x] = (alpha << 24) | 0x00FFFFFFu;
        }
    }
    return surface;
}

}  // namespace

Color Frame::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {0, 0, 0, 0};
    }
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)];
    return Color{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                 static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
}

std::string Frame::Rgb() const {
    return CapturedScreen{width, height, pixels}.Rgb();
}

Renderer::Renderer(Key, const RendererConfig& config) : config_(config) {}

RendererOpen Renderer::Open(const RendererConfig& config) {
    RendererOpen result;
    if (config.width <= 0 || config.height <= 0) {
        result.error = "The frame size must be positive, got " + std::to_string(config.width) + "x" +
                       std::to_string(config.height);
        return result;
    }
    // Pictures, corners and the scaled frame are filtered, not pixel-doubled; textures
    // take the hint when they are created.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    auto renderer = std::make_unique<Renderer>(Key{}, config);
    Status status = config.mode == DisplayMode::Window ? renderer->OpenWindow() : renderer->OpenHeadless();
    if (status.ok()) {
        status = renderer->Finish();
    }
    if (!status.ok()) {
        result.error = status.error;
        return result;
    }
    result.renderer = std::move(renderer);
    return result;
}

Status Renderer::OpenWindow() {
    // Without a display server SDL would try console back ends and fail with a message
    // that does not help a player; say what to do instead.
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("SDL_VIDEODRIVER")) {
        return Status{std::string("No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): ") +
                      kHeadlessHint};
    }
    std::string error;
    if (!SdlRuntime::Acquire(true, &error)) {
        return Status{"Could not open a window (" + error + "): " + kHeadlessHint};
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
    SDL_AddEventWatch(&Renderer::WatchWindow, this);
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
        // Its vsync would be simulated at best; EndFrame paces the window itself.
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
    return OpenFrame();
}

Status Renderer::OpenHeadless() {
    // A software renderer over a plain surface needs no video driver at all, so it runs
    // on machines with no display.
    std::string error;
    if (!SdlRuntime::Acquire(false, &error)) {
        return Status{error};
    }
    runtime_ = true;
    return OpenFrame();
}

Status Renderer::OpenFrame() {
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, config_.width, config_.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (frame_ == nullptr) {
        return Status{std::string("Could not create the offscreen frame: ") + SDL_GetError()};
    }
    renderer_ = SDL_CreateSoftwareRenderer(frame_);
    if (renderer_ == nullptr) {
        return Status{std::string("Could not create the offscreen renderer: ") + SDL_GetError()};
    }
    if (config_.drawInMemory && !SDL_MUSTLOCK(frame_)) {
        raster_ = std::make_unique<Raster>(renderer_, frame_);
    }
    return {};
}

Status Renderer::Finish() {
    if (canvas_) {
        SDL_SetTextureBlendMode(canvas_.get(), SDL_BLENDMODE_NONE);
    }
    fonts_ = std::make_unique<FontCache>();
    if (Status fonts = fonts_->Check(); !fonts.ok()) {
        return fonts;
    }
    text_ = std::make_unique<TextRenderer>(renderer_, *fonts_, raster_.get());
    return {};
}

Renderer::~Renderer() {
    if (watching_) {
        SDL_DelEventWatch(&Renderer::WatchWindow, this);
    }
    text_.reset();
    fonts_.reset();
    raster_.reset();
    images_.clear();
    corners_.clear();
    canvas_.reset();
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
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

void Renderer::BeginFrame(Color clear) {
    SetClip(std::nullopt);
    // Screens start with a full-frame opaque backdrop; clearing first would fill every
    // pixel twice, so the clear waits for the first drawing and is dropped if that
    // drawing covers the frame anyway.
    pendingClear_ = clear;
}

void Renderer::ClearNow() {
    if (!pendingClear_) {
        return;
    }
    const Color clear = *pendingClear_;
    pendingClear_.reset();
    if (raster_) {
        raster_->Clear(clear);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    if (clipped_) {
        // The clear always covers the whole frame, whatever the clip is now.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        SDL_RenderSetClipRect(renderer_, &clip_);
    } else {
        SDL_RenderClear(renderer_);
    }
}

void Renderer::FillRect(Rect rect, Color color) {
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    if (pendingClear_ && color.a == 255 && !clipped_ && rect.x <= 0 && rect.y <= 0 &&
        rect.x + rect.w >= config_.width && rect.y + rect.h >= config_.height) {
        pendingClear_.reset();
    }
    ClearNow();
    if (raster_) {
        raster_->Fill(rect, color);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    const SDL_Rect r = ToSdl(rect);
    // An opaque fill needs no blending; the software renderer fills it far faster.
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderFillRect(renderer_, &r);
}

const Renderer::CornerSet* Renderer::Corners(int radius) {
    if (auto it = corners_.find(radius); it != corners_.end()) {
        return &it->second;
    }
    CornerSet set;
    for (int i = 0; i < 4; ++i) {
        SDL_Surface* surface = MakeCorner(radius, (i & 1) != 0, (i & 2) != 0);
        if (surface == nullptr) {
            return nullptr;
        }
        set[static_cast<std::size_t>(i)].reset(SDL_CreateTextureFromSurface(renderer_, surface));
        SDL_FreeSurface(surface);
        if (!set[static_cast<std::size_t>(i)]) {
            return nullptr;
        }
        SDL_SetTextureBlendMode(set[static_cast<std::size_t>(i)].get(), SDL_BLENDMODE_BLEND);
    }
    return &corners_.emplace(radius, std::move(set)).first->second;
}

const std::array<Coverage, 4>* Renderer::CornerMasks(int radius) {
    if (auto it = cornerMasks_.find(radius); it != cornerMasks_.end()) {
        return &it->second;
    }
    std::array<Coverage, 4> masks;
    for (std::size_t i = 0; i < 4; ++i) {
        SDL_Surface* surface = MakeCorner(radius, (i & 1) != 0, (i & 2) != 0);
        if (surface == nullptr) {
            return nullptr;
        }
        masks[i] = CoverageOf(surface);
        SDL_FreeSurface(surface);
    }
    return &cornerMasks_.emplace(radius, std::move(masks)).first->second;
}

void Renderer::FillRoundedRect(Rect rect, int radius, Color color) {
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    const int r = std::clamp(radius, 0, std::min(rect.w, rect.h) / 2);
    if (raster_ && r > 0) {
        if (const auto* masks = CornerMasks(r); masks != nullptr) {
            ClearNow();
            raster_->Fill({rect.x, rect.y + r, rect.w, rect.h - 2 * r}, color);
            raster_->Fill({rect.x + r, rect.y, rect.w - 2 * r, r}, color);
            raster_->Fill({rect.x + r, rect.y + rect.h - r, rect.w - 2 * r, r}, color);
            raster_->Mask((*masks)[0], rect.x, rect.y, color);
            raster_->Mask((*masks)[1], rect.x + rect.w - r, rect.y, color);
            raster_->Mask((*masks)[2], rect.x, rect.y + rect.h - r, color);
            raster_->Mask((*masks)[3], rect.x + rect.w - r, rect.y + rect.h - r, color);
            return;
        }
    }
    const CornerSet* corners = r > 0 ? Corners(r) : nullptr;
    if (corners == nullptr) {
        FillRect(rect, color);
        return;
    }
    ClearNow();
    // Three bands that never overlap (so translucent colours blend once) plus four corners.
    FillRect({rect.x, rect.y + r, rect.w, rect.h - 2 * r}, color);
    FillRect({rect.x + r, rect.y, rect.w - 2 * r, r}, color);
    FillRect({rect.x + r, rect.y + rect.h - r, rect.w - 2 * r, r}, color);
    const SDL_Rect places[4] = {
        {rect.x, rect.y, r, r},
        {rect.x + rect.w - r, rect.y, r, r},
        {rect.x, rect.y + rect.h - r, r, r},
        {rect.x + rect.w - r, rect.y + rect.h - r, r, r},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SDL_Texture* corner = (*corners)[i].get();
        SDL_SetTextureColorMod(corner, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(corner, color.a);
        SDL_RenderCopy(renderer_, corner, nullptr, &places[i]);
    }
}

namespace {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

void Renderer::DrawText(const TextStyle& style, Rect rect, std::span<const std::string> lines,
                        TextAlign align) {
    ClearNow();
    text_->Draw(style, rect, lines, align);
}

void Renderer::DrawText(const TextStyle& style, Rect rect, std::string_view text, TextAlign align) {
    ClearNow();
    const std::vector<std::string> lines = SplitLines(text);
    text_->Draw(style, rect, lines, align);
}

Size Renderer::MeasureText(const TextStyle& style, std::span<const std::string> lines) {
    return text_->Measure(style, lines);
}

Size Renderer::MeasureText(const TextStyle& style, std::string_view text) {
    const std::vector<std::string> lines = SplitLines(text);
    return text_->Measure(style, lines);
}

void Renderer::DrawImage(const Image& image, Rect dst, Color tint) {
    auto it = images_.find(image.id);
    if (it == images_.end()) {
        return;
    }
    ClearNow();
    SDL_SetTextureColorMod(it->second.get(), tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(it->second.get(), tint.a);
    const SDL_Rect r = ToSdl(dst);
    SDL_RenderCopy(renderer_, it->second.get(), nullptr, &r);
}

void Renderer::SetClip(std::optional<Rect> rect) {
    if (rect) {
        clip_ = ToSdl(Rect{rect->x, rect->y, std::max(0, rect->w), std::max(0, rect->h)});
        clipped_ = true;
        SDL_RenderSetClipRect(renderer_, &clip_);
    } else {
        clipped_ = false;
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    if (raster_) {
        raster_->SetClip(clipped_ ? &clip_ : nullptr);
    }
}

void Renderer::EndFrame() {
    ClearNow();
    SetClip(std::nullopt);
    SDL_RenderPresent(renderer_);  // runs what the offscreen renderer still has queued
    if (presenter_ != nullptr) {
        Present();
    }
    text_->EndFrame();
    if (window_ != nullptr && !vsync_ && config_.framesPerSecond > 0) {
        Pace();
    }
}

bool Renderer::FrameChanged() {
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

void Renderer::Present() {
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

int Renderer::WatchWindow(void* self, SDL_Event* event) {
    auto* renderer = static_cast<Renderer*>(self);
    if (event->type == SDL_WINDOWEVENT && renderer->window_ != nullptr &&
        event->window.windowID == SDL_GetWindowID(renderer->window_)) {
        switch (event->window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                renderer->damaged_ = true;
                break;
            default:
                break;
        }
    }
    return 1;
}

void Renderer::Pace() {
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

ImageLoad Renderer::AdoptSurface(SDL_Surface* surface, const std::string& what) {
    ImageLoad load;
    if (surface == nullptr) {
        load.error = "Could not read the picture " + what + ": " + IMG_GetError();
        return load;
    }
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, surface));
    const int w = surface->w;
    const int h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        load.error = "Could not upload the picture " + what + ": " + SDL_GetError();
        return load;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    const std::uint32_t id = nextImage_++;
    images_.emplace(id, std::move(texture));
    load.image = Image{id, w, h};
    return load;
}

ImageLoad Renderer::LoadImage(const std::filesystem::path& file) {
    return AdoptSurface(IMG_Load(file.c_str()), file.string());
}

namespace {

bool PngChunksFit(std::span<const std::byte> bytes) {
    std::size_t at = 8;  // past the signature
    while (at + 12 <= bytes.size()) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = (length << 8) | std::to_integer<std::uint32_t>(bytes[at + i]);
        if (length > bytes.size() - at - 12) return false;
        const bool end = std::to_integer<char>(bytes[at + 4]) == 'I' && std::to_integer<char>(bytes[at + 5]) == 'E' &&
                         std::to_integer<char>(bytes[at + 6]) == 'N' && std::to_integer<char>(bytes[at + 7]) == 'D';
        at += 12 + length;
        if (end) return true;
    }
    return at == bytes.size();
}

}  // namespace

ImageLoad Renderer::LoadImage(std::span<const std::byte> bytes) {
    if (bytes.empty()) {
        return ImageLoad{{}, "Could not read the downloaded picture: no data"};
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return ImageLoad{{}, "Could not read the downloaded picture: too large"};
    }
    // Only the two formats pictures come in are decoded: SDL_image would otherwise try
    // every decoder it has (SVG, XCF, TGA, ...) on whatever a server sent.
    const auto startsWith = [&](std::initializer_list<unsigned> magic) {
        if (bytes.size() < magic.size()) return false;
        std::size_t i = 0;
        for (unsigned b : magic)
            if (std::to_integer<unsigned>(bytes[i++]) != b) return false;
        return true;
    };
    const bool png = startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    const bool jpeg = startsWith({0xFF, 0xD8, 0xFF});
    const std::string what = "of " + std::to_string(bytes.size()) + " downloaded bytes";
    if (!png && !jpeg) return ImageLoad{{}, "Could not read the picture " + what + ": not a PNG or JPEG picture"};
    // A downloaded picture is whole in memory, so every PNG chunk must fit inside it; a
    // chunk claiming more would have the decoder read and checksum past the end for seconds.
    if (png && !PngChunksFit(bytes)) return ImageLoad{{}, "Could not read the picture " + what + ": a damaged PNG picture"};
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = nullptr;
    if (rw != nullptr) {
        surface = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    return AdoptSurface(surface, what);
}

ImageLoad Renderer::LoadOwnArt(std::span<const std::byte> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return ImageLoad{{}, "Could not draw the game's own picture: " + std::to_string(bytes.size()) + " bytes"};
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr;
    return AdoptSurface(surface, "of the game's own picture");
}

void Renderer::ReleaseImage(const Image& image) {
    images_.erase(image.id);
}

std::optional<CapturedScreen> Renderer::CaptureScreen() {
    std::optional<Frame> frame = ReadFrame();
    if (!frame) return std::nullopt;
    return CapturedScreen{frame->width, frame->height, std::move(frame->pixels)};
}

std::optional<Frame> Renderer::ReadFrame() {
    ClearNow();
    Frame frame;
    frame.width = config_.width;
    frame.height = config_.height;
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    const int result = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                            frame.pixels.data(), frame.width * 4);
    if (result != 0) {
        platform::Log::Warning("Could not read the frame: {}", SDL_GetError());
        return std::nullopt;
    }
    return frame;
}

Status Renderer::SaveScreenshot(const std::filesystem::path& file) {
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
