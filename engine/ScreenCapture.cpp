/*
 * Unpacks captured pixels into a byte string, dropping alpha.
 */
#include "engine/ScreenCapture.h"

namespace engine {

std::string CapturedScreen::Rgb() const {
    std::string rgb;
    rgb.reserve(pixels.size() * 3);
    for (std::uint32_t p : pixels) {
        // Shifts make the order independent of endianness: 0xFF102030 gives 0x10, 0x20, 0x30.
        rgb.push_back(static_cast<char>((p >> 16) & 0xFF));
        rgb.push_back(static_cast<char>((p >> 8) & 0xFF));
        rgb.push_back(static_cast<char>(p & 0xFF));
    }
    return rgb;
}

}  // namespace engine
