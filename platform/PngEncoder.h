#pragma once
// PNG files from RGB pixels (3 bytes a pixel, rows from the top), for sharing what the
// screen shows and for the automation driver's screenshots. libpng compresses them.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Too few pixels are padded with black; nullopt when libpng refuses (no memory, a size of
// zero or one it cannot write).
std::optional<std::string> EncodePng(int width, int height, std::string_view rgb);

}  // namespace platform
