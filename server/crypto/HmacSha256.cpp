#include "server/crypto/HmacSha256.h"

#include <array>
#include <string>

namespace server {

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
    constexpr std::size_t kBlock = 64;
    std::array<char, kBlock> block{};
    if (key.size() > kBlock) {
        const auto digest = Sha256(key);
        std::copy(digest.begin(), digest.end(), block.begin());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::string inner(kBlock, '\0'), outer(kBlock, '\0');
    for (std::size_t i = 0; i < kBlock; ++i) {
        inner[i] = static_cast<char>(block[i] ^ 0x36);
        outer[i] = static_cast<char>(block[i] ^ 0x5c);
    }
    inner.append(message);
    const auto innerDigest = Sha256(inner);
    outer.append(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size());
    return Sha256(outer);
}

}  // namespace server
