/*
 * Compresses packed 8-bit RGB pixels into a PNG held in memory, returning nothing when a dimension
 * is not positive or libpng fails.
 */
#include "platform/PngEncoder.h"

#include <png.h>

#include <cstring>

namespace platform {

std::optional<std::string> EncodePng(int width, int height, std::string_view rgb) {
    if (width <= 0 || height <= 0) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const std::size_t needed = PNG_IMAGE_SIZE(image);
    std::string padded;
    // Missing pixels become black: a 2 by 2 image needs 12 bytes, so 9 leave the last pixel black.
    // padded must outlive the write, since rgb then points into it.
    if (rgb.size() < needed) {
        padded.assign(rgb);
        padded.resize(needed, '\0');
        rgb = padded;
    }
    // Room for the worst case, so the pixels are compressed once.
    std::string out(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = out.size();
    const int written = png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    if (!written) return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace platform
