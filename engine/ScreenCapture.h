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
    // The pixels as RGB bytes, 3 a pixel, row by row: what a PNG is made from.
    std::string Rgb() const;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Null when nothing can be read (no frame drawn yet).
    virtual std::optional<CapturedScreen> CaptureScreen() = 0;
};

}  // namespace engine
