/*
 * Gives single pixels and RGB bytes from a captured frame.
 */
#include "engine/sdl/Frame.h"

#include "engine/ScreenCapture.h"

namespace engine::sdl {

Color Frame::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {0, 0, 0, 0};
    }
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)];
    // The casts keep the low eight bits: 0x80FF4020 becomes r 255, g 64, b 32 and a 128.
    return Color{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                 static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
}

std::string Frame::Rgb() const {
    return CapturedScreen{width, height, pixels}.Rgb();
}

}  // namespace engine::sdl
