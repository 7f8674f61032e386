/*
 * Computes HMAC-SHA-256 in two ways: HmacSha256 gives key and message to libcrypto in one call,
 * while HmacSha256Key does the two nested hashes itself. Its constructor feeds one padded key
 * block into each of two contexts and leaves them unfinished. Sign continues from copies of those
 * states, so they must stay as the constructor left them.
 */
#include "server/crypto/HmacSha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdlib>

#include "server/Log.h"

namespace server {
namespace {

constexpr std::size_t kBlockBytes = 64;

// libcrypto fails here only when memory runs out; a wrong digest would lock players out.
void Require(bool ok) {
    if (ok) return;
    Log::Error("libcrypto could not compute an HMAC-SHA-256");
    std::abort();
}

}  // namespace

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
    Sha256Digest out{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), out.data(), &length);
    return out;
}

void HmacSha256Key::Free::operator()(evp_md_ctx_st* ctx) const { EVP_MD_CTX_free(ctx); }

HmacSha256Key::HmacSha256Key(std::string_view key) : inner_(EVP_MD_CTX_new()), outer_(EVP_MD_CTX_new()) {
    Require(inner_ && outer_);
    std::array<unsigned char, kBlockBytes> block{};
    // A key over 64 bytes is replaced by its 32-byte digest. A shorter one is used as it is, and
    // the zeros already in block fill the rest: a 20-byte key is followed by 44.
    if (key.size() > kBlockBytes) {
        const Sha256Digest hashed = Sha256(key);
        std::copy(hashed.begin(), hashed.end(), block.begin());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::array<unsigned char, kBlockBytes> pad{};
    for (std::size_t i = 0; i < kBlockBytes; ++i) pad[i] = block[i] ^ 0x36;
    Require(EVP_DigestInit_ex(inner_.get(), EVP_sha256(), nullptr) == 1 &&
            EVP_DigestUpdate(inner_.get(), pad.data(), pad.size()) == 1);
    for (std::size_t i = 0; i < kBlockBytes; ++i) pad[i] = block[i] ^ 0x5c;
    Require(EVP_DigestInit_ex(outer_.get(), EVP_sha256(), nullptr) == 1 &&
            EVP_DigestUpdate(outer_.get(), pad.data(), pad.size()) == 1);
}

Sha256Digest HmacSha256Key::Sign(std::string_view message) const {
    // Each call works in a context of its own, because finalising inner_ or outer_ directly would
    // spoil them for the next message.
    std::unique_ptr<evp_md_ctx_st, Free> ctx(EVP_MD_CTX_new());
    Sha256Digest inner{}, out{};
    unsigned int length = 0;
    // The second copy replaces the finished inner state in ctx with outer_, which then takes in
    // the 32 bytes of inner.
    Require(ctx && EVP_MD_CTX_copy_ex(ctx.get(), inner_.get()) == 1 &&
            EVP_DigestUpdate(ctx.get(), message.data(), message.size()) == 1 &&
            EVP_DigestFinal_ex(ctx.get(), inner.data(), &length) == 1 &&
            EVP_MD_CTX_copy_ex(ctx.get(), outer_.get()) == 1 &&
            EVP_DigestUpdate(ctx.get(), inner.data(), inner.size()) == 1 &&
            EVP_DigestFinal_ex(ctx.get(), out.data(), &length) == 1);
    return out;
}

}  // namespace server
