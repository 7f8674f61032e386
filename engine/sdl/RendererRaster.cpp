/*
 * Draws filled rectangles and coverage masks into the frame one pixel at a time, in plain integer
 * arithmetic. Fill and Mask cut the shape to clip_ through Visible, let the renderer finish its
 * queued work, then visit the remaining rows. Opaque pixels replace what is there, others are
 * mixed by Over. CoverageOf turns a surface's alpha channel into the packed bytes that Mask reads,
 * and it fills only alpha, leaving the solid and ink runs empty.
 */
#include "engine/sdl/RendererRaster.h"

#include <algorithm>
#include <cstddef>

namespace engine::sdl {
namespace {

// x / 255 rounded, exact for every x up to 255 * 255 + 255.
inline std::uint32_t Div255(std::uint32_t x) {
    // Adding x >> 8 corrects a division by 256 into one by 255: 32640 (128 * 255) becomes 32768,
    // then 32896, and ends as 128.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline std::uint32_t Pack(Color c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Source over destination; the colour's channels come premultiplied by a.
inline std::uint32_t Over(std::uint32_t dst, std::uint32_t pr, std::uint32_t pg, std::uint32_t pb,
                          std::uint32_t a) {
    const std::uint32_t inv = 255 - a;
    const std::uint32_t da = dst >> 24, dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
    // With a = 128, a channel of 200 over 100 gives (25600 + 12700) / 255, rounded to 150. Alpha
    // adds a outside the division, so an opaque destination stays opaque: 128 + 127 = 255.
    return ((a + Div255(da * inv)) << 24) | (Div255(pr + dr * inv) << 16) | (Div255(pg + dg * inv) << 8) |
           Div255(pb + db * inv);
}

}  // namespace

Coverage CoverageOf(SDL_Surface* surface) {
    Coverage coverage;
    if (surface == nullptr || surface->format->BytesPerPixel != 4 || surface->format->Amask == 0) {
        return coverage;
    }
    coverage.w = surface->w;
    coverage.h = surface->h;
    coverage.alpha.resize(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
    const std::uint32_t mask = surface->format->Amask;
    const int shift = surface->format->Ashift;
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    const auto* rows = static_cast<const std::uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * surface->pitch);
        std::uint8_t* out = coverage.alpha.data() + static_cast<std::ptrdiff_t>(y) * surface->w;
        for (int x = 0; x < surface->w; ++x) {
            out[x] = static_cast<std::uint8_t>((row[x] & mask) >> shift);
        }
    }
    if (locked) {
        SDL_UnlockSurface(surface);
    }
    return coverage;
}

Raster::Raster(SDL_Renderer* renderer, SDL_Surface* frame)
    : renderer_(renderer), frame_(frame), clip_{0, 0, frame->w, frame->h} {}

// clip_ never reaches outside the frame, and since Visible intersects with it, Row and the column
// offsets stay within the pixel memory.
void Raster::SetClip(const SDL_Rect* clip) {
    const SDL_Rect whole{0, 0, frame_->w, frame_->h};
    if (clip == nullptr) {
        clip_ = whole;
    } else if (SDL_IntersectRect(clip, &whole, &clip_) == SDL_FALSE) {
        clip_ = SDL_Rect{0, 0, 0, 0};
    }
}

SDL_Rect Raster::Visible(int x, int y, int w, int h) const {
    const SDL_Rect want{x, y, w, h};
    SDL_Rect visible{0, 0, 0, 0};
    if (SDL_IntersectRect(&want, &clip_, &visible) == SDL_FALSE) {
        return SDL_Rect{0, 0, 0, 0};
    }
    return visible;
}

std::uint32_t* Raster::Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame_->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * frame_->pitch);
}

void Raster::Clear(Color color) {
    // Queued renderer commands run later than they are issued; left in the queue, they would paint
    // over this clear.
    SDL_RenderFlush(renderer_);
    const std::uint32_t packed = Pack(color);
    for (int y = 0; y < frame_->h; ++y) {
        std::fill_n(Row(y), frame_->w, packed);
    }
}

void Raster::Fill(Rect rect, Color color) {
    const SDL_Rect v = Visible(rect.x, rect.y, rect.w, rect.h);
    // Returning ahead of the flush spares the renderer's queue when nothing would show.
    if (v.w <= 0 || v.h <= 0 || color.a == 0) {
        return;
    }
    SDL_RenderFlush(renderer_);
    if (color.a == 255) {
        const std::uint32_t packed = Pack(color);
        for (int y = v.y; y < v.y + v.h; ++y) {
            std::fill_n(Row(y) + v.x, v.w, packed);
        }
        return;
    }
    const std::uint32_t a = color.a;
    const std::uint32_t pr = color.r * a, pg = color.g * a, pb = color.b * a;
    for (int y = v.y; y < v.y + v.h; ++y) {
        std::uint32_t* row = Row(y) + v.x;
        for (int x = 0; x < v.w; ++x) {
            row[x] = Over(row[x], pr, pg, pb, a);
        }
    }
}

void Raster::Mask(const Coverage& coverage, int x, int y, Color color) {
    const SDL_Rect v = Visible(x, y, coverage.w, coverage.h);
    if (v.w <= 0 || v.h <= 0 || color.a == 0) {
        return;
    }
    SDL_RenderFlush(renderer_);
    const std::uint32_t opaque = Pack(Color{color.r, color.g, color.b, 255});
    for (int row = v.y; row < v.y + v.h; ++row) {
        std::uint32_t* out = Row(row) + v.x;
        // v.x - x skips columns cut off on the left: at x = -3 with v.x = 0, reading starts at the
        // fourth mask column.
        const std::uint8_t* in = coverage.alpha.data() + static_cast<std::ptrdiff_t>(row - y) * coverage.w + (v.x - x);
        for (int i = 0; i < v.w; ++i) {
            const std::uint32_t cover = in[i];
            if (cover == 0) {
                continue;
            }
            const std::uint32_t a = color.a == 255 ? cover : Div255(cover * color.a);
            // Only full coverage of an opaque colour reaches 255; a tiny product, such as 1 * 100,
            // rounds to 0 and changes nothing.
            if (a == 255) {
                out[i] = opaque;
            } else if (a != 0) {
                out[i] = Over(out[i], color.r * a, color.g * a, color.b * a, a);
            }
        }
    }
}

}  // namespace engine::sdl
