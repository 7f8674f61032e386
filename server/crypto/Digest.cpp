#include "server/crypto/Digest.h"

#include <openssl/evp.h>

#include <cstdlib>

#include "server/Log.h"

namespace server {

Sha256Digest Sha256(std::string_view data) {
    Sha256Digest out{};
    unsigned int size = 0;
    // With the default provider this fails only when memory runs out; a digest that is
    // not the digest would lock players out or let a replay through, so stop instead.
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_sha256(), nullptr) != 1 || size != out.size()) {
        Log::Error("libcrypto could not compute a SHA-256 digest");
        std::abort();
    }
    return out;
}

std::string ToHex(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0xF]);
    }
    return out;
}

}  // namespace server
