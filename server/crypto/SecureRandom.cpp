/*
 * Draws bytes from RAND_bytes and turns sixteen of them into a hex token.
 */
#include "server/crypto/SecureRandom.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "server/crypto/Digest.h"

namespace server {

bool FillRandom(void* buffer, std::size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // RAND_bytes takes its length as an int, so a larger request goes in pieces; size 0
        // succeeds without a call.
        const std::size_t chunk = std::min<std::size_t>(size, INT_MAX);
        if (RAND_bytes(out, static_cast<int>(chunk)) != 1) return false;
        out += chunk;
        size -= chunk;
    }
    return true;
}

std::optional<std::string> NewToken() {
    std::uint8_t bytes[16];
    if (!FillRandom(bytes, sizeof bytes)) return std::nullopt;
    return ToHex(bytes, sizeof bytes);
}

}  // namespace server
