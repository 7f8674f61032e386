#pragma once
// What was drawn last, for sharing a screenshot: the drawing layer implements it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CapturedScreen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row

    // The pixels as packed 8-bit red, green and blue, row by row.
    std::string Rgb() const {
        std::string rgb;
        rgb.reserve(pixels.size() * 3);
        for (std::uint32_t p : pixels) {
            rgb.push_back(static_cast<char>((p >> 16) & 0xFF));
            rgb.push_back(static_cast<char>((p >> 8) & 0xFF));
            rgb.push_back(static_cast<char>(p & 0xFF));
        }
        return rgb;
    }
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Null when nothing can be read (no frame drawn yet).
    virtual std::optional<CapturedScreen> CaptureScreen() = 0;
};

}  // namespace engine
