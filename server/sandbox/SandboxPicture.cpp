#include "server/sandbox/SandboxPicture.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace server::sandbox {
namespace {

// FNV-1a over the id's bytes: a stable spread of bits for the pattern and colour.
std::uint64_t Mix(std::int64_t id) {
    std::uint64_t h = 1469598103934665603ull;
    auto v = static_cast<std::uint64_t>(id);
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (i * 8)) & 0xFF;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

bool LooksLikePng(std::string_view bytes) {
    // libpng reads the signature and the header: a picture of a size it can decode.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const int readable = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    png_image_free(&image);
    return readable != 0;
}

std::optional<std::string> EncodePng(int width, int height, std::string_view rgb) {
    if (width <= 0 || height <= 0) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (rgb.size() < PNG_IMAGE_SIZE(image)) return std::nullopt;
    // Room for the worst case, so the pixels are compressed once.
    std::string out(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = out.size();
    const int written = png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    if (!written) return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<std::string> AccountPicture(std::int64_t accountId, int size) {
    size = std::clamp(size, kMinPictureSize, kMaxPictureSize);
    const std::uint64_t h = Mix(accountId);
    // A saturated colour for the blocks on a pale tint of itself.
    const unsigned char fg[3] = {static_cast<unsigned char>(40 + (h & 0x7F)),
                                 static_cast<unsigned char>(40 + ((h >> 8) & 0x7F)),
                                 static_cast<unsigned char>(40 + ((h >> 16) & 0x7F))};
    const unsigned char bg[3] = {static_cast<unsigned char>(235 - fg[0] / 8), static_cast<unsigned char>(235 - fg[1] / 8),
                                 static_cast<unsigned char>(235 - fg[2] / 8)};
    // A 5x5 grid mirrored left to right: 15 bits choose the cells.
    bool cells[5][5] = {};
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 3; ++x) {
            const bool on = (h >> (24 + y * 3 + x)) & 1;
            cells[y][x] = on;
            cells[y][4 - x] = on;
        }
    }
    std::string rgb(static_cast<std::size_t>(size) * size * 3, '\0');
    const int margin = size / 10;
    const int inner = size - 2 * margin;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool on = false;
            if (inner > 0 && x >= margin && y >= margin && x < margin + inner && y < margin + inner) {
                const int cx = (x - margin) * 5 / inner, cy = (y - margin) * 5 / inner;
                on = cells[cy][cx];
            }
            const unsigned char* c = on ? fg : bg;
            const std::size_t at = (static_cast<std::size_t>(y) * size + x) * 3;
            rgb[at] = static_cast<char>(c[0]);
            rgb[at + 1] = static_cast<char>(c[1]);
            rgb[at + 2] = static_cast<char>(c[2]);
        }
    }
    return EncodePng(size, size, rgb);
}

}  // namespace server::sandbox
