#pragma once
// The whole frame as drawn, read back from the display: 0xAARRGGBB per pixel, row by row.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sdl/DrawTypes.h"

namespace engine::sdl {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // Transparent black outside the frame.
    Color At(int x, int y) const;
    // The pixels as RGB bytes, 3 a pixel, row by row: what a PNG is made from.
    std::string Rgb() const;
};

}  // namespace engine::sdl
