/*
 * Blends solid colours and coverage masks into the frame's 32-bit pixels with integer arithmetic.
 * Fill and Mask first cut their shape to the clip with Visible, run the renderer's queued work,
 * then walk the rows that remain. Fully opaque pixels are stored as they are and the rest go
 * through Over or its SSE2 counterpart, which must agree because one span can use both. CoverageOf
 * prepares a mask beforehand, noting each row's inked columns and longest solid run so that Mask
 * can skip empty margins and fill the run in one go.
 */
#include "engine/sdl/Raster.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::sdl {
namespace {

// x / 255 rounded, exact for every x up to 255 * 255 + 255.
inline std::uint32_t Div255(std::uint32_t x) {
    // The second term makes up for dividing by 256: 127 gives 0, 128 gives 1 and 65025 gives 255.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline std::uint32_t Pack(Color c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Two 8-bit channels in the 16-bit lanes 0x00FF00FF of x (each lane at most 255 * 255),
// divided by 255 with rounding.
inline std::uint32_t Div255Lanes(std::uint32_t x) {
    // A lane peaks at 65025 + 128 + 254 = 65407, below 65536, so nothing carries into the upper
    // lane; the inner mask drops the bits that the shift brings down from it.
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// A colour at coverage a, premultiplied, in the lane layout Over works in; alpha is a
// channel whose value is 255.
struct Premultiplied {
    std::uint32_t rb;   // red * a << 16 | blue * a
    std::uint32_t ag;   // 255 * a << 16 | green * a
    std::uint32_t inv;  // 255 - a
};

inline Premultiplied Premultiply(Color c, std::uint32_t a) {
    return {(c.r * a) << 16 | (c.b * a), (255 * a) << 16 | (c.g * a), 255 - a};
}

// Source over destination: every channel becomes (src * a + dst * (255 - a)) / 255,
// rounded; two channels per multiply.
inline std::uint32_t Over(std::uint32_t dst, const Premultiplied& p) {
    // Source and destination weights add up to 255, so each lane's sum stays within the 65025 that
    // Div255Lanes can take.
    const std::uint32_t rb = Div255Lanes((dst & 0x00FF00FFu) * p.inv + p.rb);
    const std::uint32_t ag = Div255Lanes(((dst >> 8) & 0x00FF00FFu) * p.inv + p.ag);
    return (ag << 8) | rb;
}

#if defined(__SSE2__)
// Four pixels at a time, one 16-bit lane per channel; the same arithmetic as Over, so
// the same result to the last bit. Written out because the default optimisation level
// does not vectorise the plain loop.
inline void BlendSpanSse2(std::uint32_t*& row, int& n, Color c, std::uint32_t a) {
    const __m128i zero = _mm_setzero_si128();
    // The products can pass 32767 and turn negative as short, but the bits are unchanged, and the
    // wrapping adds and logical shifts below treat them as unsigned.
    const auto sa = static_cast<short>(255 * a);
    const auto sr = static_cast<short>(c.r * a), sg = static_cast<short>(c.g * a), sb = static_cast<short>(c.b * a);
    const __m128i src = _mm_setr_epi16(sb, sg, sr, sa, sb, sg, sr, sa);  // memory order B, G, R, A
    const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - a));
    const __m128i half = _mm_set1_epi16(128);
    auto blend = [&](__m128i px) {
        px = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(px, inv), src), half);
        return _mm_srli_epi16(_mm_add_epi16(px, _mm_srli_epi16(px, 8)), 8);
    };
    // row and n are the caller's own variables: on return they describe the 0 to 3 pixels left
    // over, which FillSpan blends singly.
    for (; n >= 4; n -= 4, row += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i lo = blend(_mm_unpacklo_epi8(px, zero));
        const __m128i hi = blend(_mm_unpackhi_epi8(px, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_packus_epi16(lo, hi));
    }
}
#endif

// A run of pixels all at the same coverage.
inline void FillSpan(std::uint32_t* row, int n, Color c, std::uint32_t a, std::uint32_t opaque) {
    if (a == 255) {
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(static_cast<int>(opaque));
        for (; n >= 4; n -= 4, row += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), four);
        }
#endif
        std::fill_n(row, n, opaque);
        return;
    }
#if defined(__SSE2__)
    BlendSpanSse2(row, n, c, a);
#endif
    const Premultiplied p = Premultiply(c, a);
    for (int i = 0; i < n; ++i) {
        row[i] = Over(row[i], p);
    }
}

}  // namespace

Coverage CoverageOf(SDL_Surface* surface) {
    Coverage coverage;
    // An unsuitable surface yields an empty coverage, whose zero size makes Mask draw nothing.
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
        // pitch counts bytes and may include padding, so rows are found by byte offset, while
        // alpha is packed with no gaps.
        const auto* row = reinterpret_cast<const std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * surface->pitch);
        std::uint8_t* out = coverage.alpha.data() + static_cast<std::ptrdiff_t>(y) * surface->w;
        for (int x = 0; x < surface->w; ++x) {
            out[x] = static_cast<std::uint8_t>((row[x] & mask) >> shift);
        }
    }
    if (locked) {
        SDL_UnlockSurface(surface);
    }
    coverage.solid.resize(static_cast<std::size_t>(coverage.h));
    coverage.ink.resize(static_cast<std::size_t>(coverage.h));
    for (int y = 0; y < coverage.h; ++y) {
        const std::uint8_t* row = coverage.alpha.data() + static_cast<std::ptrdiff_t>(y) * coverage.w;
        int first = 0;
        int last = coverage.w;
        while (first < last && row[first] == 0) ++first;
        while (last > first && row[last - 1] == 0) --last;
        // For 0, 128, 255, 255, 64, 0 the ink is {1, 5} and the solid run {2, 4}. A blank row gets
        // {w, w} for both, an empty range.
        coverage.ink[static_cast<std::size_t>(y)] = {first, last};
        std::pair<int, int> best{first, first};
        for (int x = 0; x < coverage.w;) {
            if (row[x] != 255) {
                ++x;
                continue;
            }
            int end = x;
            while (end < coverage.w && row[end] == 255) ++end;
            if (end - x > best.second - best.first) best = {x, end};
            x = end;
        }
        coverage.solid[static_cast<std::size_t>(y)] = best;
    }
    return coverage;
}

Raster::Raster(SDL_Renderer* renderer, SDL_Surface* frame)
    : renderer_(renderer), frame_(frame), clip_{0, 0, frame->w, frame->h} {}

// Cutting the clip to the frame here is what keeps later writes inside the pixel memory, since
// Visible checks against clip_ alone.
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
    SDL_RenderFlush(renderer_);
    const std::uint32_t packed = Pack(color);
    for (int y = 0; y < frame_->h; ++y) {
        std::fill_n(Row(y), frame_->w, packed);
    }
}

void Raster::Fill(Rect rect, Color color) {
    const SDL_Rect v = Visible(rect.x, rect.y, rect.w, rect.h);
    if (v.w <= 0 || v.h <= 0 || color.a == 0) {
        return;
    }
    SDL_RenderFlush(renderer_);
    const std::uint32_t opaque = Pack(Color{color.r, color.g, color.b, 255});
    for (int y = v.y; y < v.y + v.h; ++y) {
        FillSpan(Row(y) + v.x, v.w, color, color.a, opaque);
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
        const int maskRow = row - y;
        // The mask is entered at its first visible column: with x = -3 and v.x = 0, in starts 3
        // pixels into the row.
        const std::uint8_t* in = coverage.alpha.data() + static_cast<std::ptrdiff_t>(maskRow) * coverage.w + (v.x - x);
        // The row's fully covered run (most of a corner or a circle) goes as one fill.
        int inkBegin = 0;
        int inkEnd = v.w;
        // Without run data for the row these defaults send the full visible width through the
        // first blendEach and leave the other two steps empty.
        int solidBegin = v.w;
        int solidEnd = v.w;
        if (static_cast<std::size_t>(maskRow) < coverage.solid.size()) {
            const int shift = v.x - x;
            const auto [firstInk, lastInk] = coverage.ink[static_cast<std::size_t>(maskRow)];
            // Runs are in mask columns, while out and in start at the visible edge. With shift 3
            // and width 7, ink {2, 9} and solid {4, 8} become 0 to 6 and 1 to 5; the nested clamps
            // keep the three steps in order and without overlap.
            inkBegin = std::clamp(firstInk - shift, 0, v.w);
            inkEnd = std::clamp(lastInk - shift, inkBegin, v.w);
            const auto [begin, end] = coverage.solid[static_cast<std::size_t>(maskRow)];
            solidBegin = std::clamp(begin - shift, inkBegin, inkEnd);
            solidEnd = std::clamp(end - shift, solidBegin, inkEnd);
        }
        auto blendEach = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const std::uint32_t cover = in[i];
                if (cover == 0) {
                    continue;
                }
                // Half coverage of a half-transparent colour, 128 and 128, gives 64. A faint
                // product such as 1 * 100 rounds to 0 and leaves the pixel alone.
                const std::uint32_t a = color.a == 255 ? cover : Div255(cover * color.a);
                if (a == 255) {
                    out[i] = opaque;
                } else if (a != 0) {
                    out[i] = Over(out[i], Premultiply(color, a));
                }
            }
        };
        blendEach(inkBegin, solidBegin);
        // Coverage is 255 throughout this run, so the combined alpha is just color.a.
        FillSpan(out + solidBegin, solidEnd - solidBegin, color, color.a, opaque);
        blendEach(solidEnd, inkEnd);
    }
}

}  // namespace engine::sdl
