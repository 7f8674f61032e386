/*
 * Builds a complete PNG file in memory. EncodePng first lays the pixels out as rows with a leading
 * filter byte, then wraps those bytes in a zlib stream ended by an Adler-32 checksum. Chunk frames
 * the header, that stream and the end marker, adding a CRC to each.
 */
#include "modules/social/PngEncoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace Tovaro::Social {
namespace {

std::uint32_t Crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBig32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

// The length counts the data alone, while the CRC covers the type and the data; mixing the two up
// makes readers reject the file.
void Chunk(std::string& out, std::string_view type, std::string_view data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type);
    body += data;
    out += body;
    PutBig32(out, Crc32(body));
}

}  // namespace

std::string EncodePng(int width, int height, std::string_view rgb) {
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::string raw;
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        // Clamping the offset keeps substr from throwing when rgb ends before this row starts; the
        // row is then empty and gets padded.
        raw.append(rgb.substr(std::min(rgb.size(), static_cast<std::size_t>(y) * row), row));
        raw.resize((row + 1) * static_cast<std::size_t>(y + 1), '\0');  // a short image pads with black
    }
    std::string z = "\x78\x01";
    std::size_t pos = 0;
    // A stored block holds at most 65535 bytes, and only the last carries the final flag. A 100 by
    // 300 image gives 301 * 300 = 90300 raw bytes, so blocks of 65535 and 24765. Testing at the
    // end still writes one final block when raw is empty.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? '\x01' : '\x00');
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, (b << 16) | a);
    std::string header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    // The explicit count is needed because the literal contains zero bytes, where a plain append
    // would stop.
    header.append("\x08\x02\x00\x00\x00", 5);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

}  // namespace Tovaro::Social
