#pragma once
// The anti-aliased quarter circles rounded fills are drawn with, made once per radius:
// as textures of the target renderer, and as coverage masks for drawing in memory.
#include <SDL.h>

#include <array>
#include <map>

#include "engine/sdl/Raster.h"
#include "engine/sdl/Texture.h"

namespace engine::sdl {

class CornerCache {
public:
    // Top-left, top-right, bottom-left, bottom-right.
    using Textures = std::array<TexturePtr, 4>;
    using Masks = std::array<Coverage, 4>;

    explicit CornerCache(SDL_Renderer* target) : target_(target) {}
    CornerCache(const CornerCache&) = delete;
    CornerCache& operator=(const CornerCache&) = delete;

    // Null when SDL cannot make them (the caller then fills square corners).
    const Textures* TexturesFor(int radius);
    const Masks* MasksFor(int radius);

private:
    SDL_Renderer* target_;
    std::map<int, Textures> textures_;
    std::map<int, Masks> masks_;
};

}  // namespace engine::sdl
