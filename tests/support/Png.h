#pragma once
// Reads PNGs back with libpng, as any viewer would: the size from the header, or the whole
// picture as RGB bytes (3 a pixel, rows from the top).
#include <png.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

struct DecodedPng {
    int width = 0, height = 0;
    std::string rgb;
};

inline std::optional<DecodedPng> DecodePng(const std::string& png, bool pixels = true) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    DecodedPng out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    if (!pixels) {
        png_image_free(&image);
        return out;
    }
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// {0, 0} for what is not a PNG.
inline std::pair<int, int> PngSize(const std::string& png) {
    const auto header = DecodePng(png, false);
    return header ? std::make_pair(header->width, header->height) : std::make_pair(0, 0);
}

}  // namespace testsupport
