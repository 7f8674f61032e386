/*
 * Turns a frame's drawing calls into pixels by one of two routes: straight into the frame's memory
 * through the raster, or through SDL's renderer when there is no raster. BeginFrame drops the clip
 * and records the clear colour; drawing calls run ClearNow first, so the colour lands below what
 * is drawn. A drawing method added here has to do the same, or a later clear would wipe its pixels
 * out. The clip is passed to both routes, since pictures go through SDL even when the raster is in
 * use.
 */
#include "engine/sdl/DrawingSurface.h"

#include <algorithm>
#include <vector>

namespace engine::sdl {
namespace {

SDL_Rect ToSdl(Rect r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

// Yields one more line than there are newlines: "a", two newlines and "b" give three lines, the
// middle one empty. Empty text gives one empty line.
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

platform::Expected<std::unique_ptr<DrawingSurface>> DrawingSurface::Open(SDL_Renderer* target, SDL_Surface* frame,
                                                                         const ImageStore& images, bool drawInMemory) {
    auto surface = std::make_unique<DrawingSurface>(Key{}, target, frame, images, drawInMemory);
    // The constructor reports no failure, so missing fonts are found here, before the surface is
    // handed out.
    if (auto fonts = surface->fonts_.Check(); !fonts) {
        return fonts.error();
    }
    return surface;
}

DrawingSurface::DrawingSurface(Key, SDL_Renderer* target, SDL_Surface* frame, const ImageStore& images,
                               bool drawInMemory)
    : target_(target), frame_(frame), images_(images), corners_(target) {
    // SDL guarantees the pixels of a surface that must be locked just between lock and unlock, so
    // such a frame is drawn through SDL whatever drawInMemory says.
    if (drawInMemory && !SDL_MUSTLOCK(frame_)) {
        raster_ = std::make_unique<Raster>(target_, frame_);
    }
    // Takes a bare pointer to the raster, so raster_ has to be set first; being declared later,
    // text_ is also destroyed before it.
    text_ = std::make_unique<TextRenderer>(target_, fonts_, raster_.get());
}

DrawingSurface::~DrawingSurface() = default;

void DrawingSurface::BeginFrame(Color clear) {
    SetClip(std::nullopt);
    // Screens start with a full-frame opaque backdrop; clearing first would fill every
    // pixel twice, so the clear waits for the first drawing and is dropped if that
    // drawing covers the frame anyway.
    pendingClear_ = clear;
}

void DrawingSurface::ClearNow() {
    if (!pendingClear_) {
        return;
    }
    const Color clear = *pendingClear_;
    pendingClear_.reset();
    if (raster_) {
        raster_->Clear(clear);
        return;
    }
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, clear.r, clear.g, clear.b, clear.a);
    if (clipped_) {
        // The clear always covers the whole frame, whatever the clip is now.
        SDL_RenderSetClipRect(target_, nullptr);
        SDL_RenderClear(target_);
        SDL_RenderSetClipRect(target_, &clip_);
    } else {
        SDL_RenderClear(target_);
    }
}

void DrawingSurface::FillRect(Rect rect, Color color) {
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    // The clear is dropped just for an opaque, unclipped fill over the whole frame. On a 540x960
    // frame, 540x960 at 0,0 drops it; 540x959 leaves the last row uncovered, so the clear runs.
    if (pendingClear_ && color.a == 255 && !clipped_ && rect.x <= 0 && rect.y <= 0 &&
        rect.x + rect.w >= frame_->w && rect.y + rect.h >= frame_->h) {
        pendingClear_.reset();
    }
    ClearNow();
    if (raster_) {
        raster_->Fill(rect, color);
        return;
    }
    SDL_SetRenderDrawColor(target_, color.r, color.g, color.b, color.a);
    const SDL_Rect r = ToSdl(rect);
    // An opaque fill needs no blending; the software renderer fills it far faster.
    SDL_SetRenderDrawBlendMode(target_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderFillRect(target_, &r);
}

void DrawingSurface::FillRoundedRect(Rect rect, int radius, Color color) {
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    // Half the shorter side is the limit, so corners can't overlap: 100x40 with radius 50 gets 20.
    // A side of 1 gives 0, which ends in a plain fill.
    const int r = std::clamp(radius, 0, std::min(rect.w, rect.h) / 2);
    if (raster_ && r > 0) {
        if (const auto* masks = corners_.MasksFor(r); masks != nullptr) {
            ClearNow();
            // For 100x40 at 0,0 with r 10 the bands are 100x20 at 0,10, then 80x10 at 10,0 and at
            // 10,30; the masks fill the 10x10 corners in the order top left, top right, bottom
            // left, bottom right.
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
    const CornerCache::Textures* corners = r > 0 ? corners_.TexturesFor(r) : nullptr;
    if (corners == nullptr) {
        FillRect(rect, color);
        return;
    }
    // The bands can't be relied on for this: a 40x40 circle with r 20 has three empty bands, for
    // which FillRect returns early, and the corners would be copied before the clear and lost to
    // it.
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
        // The modulation stays on the cached texture, so it must be set again before the copy.
        SDL_SetTextureColorMod(corner, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(corner, color.a);
        SDL_RenderCopy(target_, corner, nullptr, &places[i]);
    }
}

void DrawingSurface::DrawText(const TextStyle& style, Rect rect, std::span<const std::string> lines,
                              TextAlign align) {
    ClearNow();
    text_->Draw(style, rect, lines, align);
}

void DrawingSurface::DrawText(const TextStyle& style, Rect rect, std::string_view text, TextAlign align) {
    ClearNow();
    const std::vector<std::string> lines = SplitLines(text);
    text_->Draw(style, rect, lines, align);
}

Size DrawingSurface::MeasureText(const TextStyle& style, std::span<const std::string> lines) {
    return text_->Measure(style, lines);
}

Size DrawingSurface::MeasureText(const TextStyle& style, std::string_view text) {
    const std::vector<std::string> lines = SplitLines(text);
    return text_->Measure(style, lines);
}

void DrawingSurface::DrawImage(const Image& image, Rect dst, Color tint) {
    SDL_Texture* texture = images_.Texture(image);
    // An unknown picture leaves the clear waiting, so a covering fill can still replace it.
    if (texture == nullptr) {
        return;
    }
    ClearNow();
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    const SDL_Rect r = ToSdl(dst);
    SDL_RenderCopy(target_, texture, nullptr, &r);
}

void DrawingSurface::SetClip(std::optional<Rect> rect) {
    if (rect) {
        // A negative width or height becomes 0, which keeps clipping on with nothing inside it.
        clip_ = ToSdl(Rect{rect->x, rect->y, std::max(0, rect->w), std::max(0, rect->h)});
        clipped_ = true;
        SDL_RenderSetClipRect(target_, &clip_);
    } else {
        clipped_ = false;
        SDL_RenderSetClipRect(target_, nullptr);
    }
    if (raster_) {
        raster_->SetClip(clipped_ ? &clip_ : nullptr);
    }
}

void DrawingSurface::EndFrame() {
    ClearNow();
    SetClip(std::nullopt);
    text_->EndFrame();
}

}  // namespace engine::sdl
