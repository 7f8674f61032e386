#pragma once
// What was drawn last, for sharing a screenshot: the drawing layer implements it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// 0xAARRGGBB pixels as RGB bytes, 3 a pixel, in the same order: what a PNG is made from.
inline std::string PixelsToRgb(const std::vector<std::uint32_t>& pixels) {
    std::string rgb;
    rgb.reserve(pixels.size() * 3);
    for (std::uint32_t p : pixels) {
        rgb.push_back(static_cast<char>((p >> 16) & 0xFF));
        rgb.push_back(static_cast<char>((p >> 8) & 0xFF));
        rgb.push_back(static_cast<char>(p & 0xFF));
    }
    return rgb;
}

struct CapturedScreen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
    std::string Rgb() const { return PixelsToRgb(pixels); }
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Null when nothing can be read (no frame drawn yet).
    virtual std::optional<CapturedScreen> CaptureScreen() = 0;
};

}  // namespace engine
