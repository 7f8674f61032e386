#include "engine/sdl/CornerCache.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine::sdl {
namespace {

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

const CornerCache::Textures* CornerCache::TexturesFor(int radius) {
    if (auto it = textures_.find(radius); it != textures_.end()) {
        return &it->second;
    }
    Textures set;
    for (std::size_t i = 0; i < 4; ++i) {
        SDL_Surface* surface = MakeCorner(radius, (i & 1) != 0, (i & 2) != 0);
        if (surface == nullptr) {
            return nullptr;
        }
        set[i].reset(SDL_CreateTextureFromSurface(target_, surface));
        SDL_FreeSurface(surface);
        if (!set[i]) {
            return nullptr;
        }
        SDL_SetTextureBlendMode(set[i].get(), SDL_BLENDMODE_BLEND);
    }
    return &textures_.emplace(radius, std::move(set)).first->second;
}

const CornerCache::Masks* CornerCache::MasksFor(int radius) {
    if (auto it = masks_.find(radius); it != masks_.end()) {
        return &it->second;
    }
    Masks masks;
    for (std::size_t i = 0; i < 4; ++i) {
        SDL_Surface* surface = MakeCorner(radius, (i & 1) != 0, (i & 2) != 0);
        if (surface == nullptr) {
            return nullptr;
        }
        masks[i] = CoverageOf(surface);
        SDL_FreeSurface(surface);
    }
    return &masks_.emplace(radius, std::move(masks)).first->second;
}

}  // namespace engine::sdl
