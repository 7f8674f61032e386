#pragma once
// PNG files from RGB pixels (3 bytes a pixel, rows from the top), for sharing what the
// screen shows. The pixels go in stored deflate blocks: valid everywhere, no library.
#include <string>
#include <string_view>

namespace Tovaro::Social {

std::string EncodePng(int width, int height, std::string_view rgb);

}  // namespace Tovaro::Social
