#pragma once
// Drawing straight into the offscreen frame's memory. The software renderer fills with
// streaming stores that skip the cache, and modulated blits go through its slowest
// generic path; a menu frame of fills, corners and text lines is several times cheaper
// written here. Pictures still go through the renderer.
#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/sdl/DrawTypes.h"

namespace engine::sdl {

// How much of each pixel a shape covers, 0 to 255, row by row.
struct Coverage {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> alpha;
    // Per row, the longest run [begin, end) of full coverage, drawn as a plain fill,
    // and the columns [begin, end) that have any coverage at all.
    std::vector<std::pair<int, int>> solid;
    std::vector<std::pair<int, int>> ink;
};

// The alpha channel of a 32-bit surface with an alpha mask (text, corners).
Coverage CoverageOf(SDL_Surface* surface);

class Raster {
public:
    // The renderer draws into the same surface; its queued work is run before each
    // write here so the order of drawing stays as called.
    Raster(SDL_Renderer* renderer, SDL_Surface* frame);

    void SetClip(const SDL_Rect* clip);
    // Every pixel of the frame becomes this colour, whatever the clip.
    void Clear(Color color);
    void Fill(Rect rect, Color color);
    // Draws the coverage with its top-left corner at (x, y) in the given colour.
    void Mask(const Coverage& coverage, int x, int y, Color color);

private:
    // The part of rect inside the frame and the clip; empty when nothing shows.
    SDL_Rect Visible(int x, int y, int w, int h) const;
    std::uint32_t* Row(int y) const;

    SDL_Renderer* renderer_;
    SDL_Surface* frame_;
    SDL_Rect clip_;
};

}  // namespace engine::sdl
