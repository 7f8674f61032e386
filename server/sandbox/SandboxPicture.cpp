#include "server/sandbox/SandboxPicture.h"

#include <algorithm>
#include <array>

namespace server::sandbox {
namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBig32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

void Chunk(std::string& out, std::string_view type, std::string_view data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type);
    body += data;
    out += body;
    PutBig32(out, Crc32(body));
}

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

bool LooksLikePng(std::string_view bytes) { return bytes.substr(0, kSignature.size()) == kSignature; }

std::string EncodePng(int width, int height, std::string_view rgb) {
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::string raw;
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');  // filter: none
        raw.append(rgb.substr(static_cast<std::size_t>(y) * row, row));
    }
    std::string z;
    z.push_back('\x78');
    z.push_back('\x01');
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? '\x01' : '\x00');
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
    header += std::string_view("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    std::string out(kSignature);
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

std::string AccountPicture(std::int64_t accountId, int size) {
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
