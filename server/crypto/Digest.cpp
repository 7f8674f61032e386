#include "server/crypto/Digest.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

#include "server/Log.h"

namespace server {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// With the default provider this fails only when memory runs out; a digest that is not
// the digest would lock players out or let a replay through, so stop instead.
void Require(bool ok) {
    if (ok) return;
    Log::Error("libcrypto could not compute a SHA-256 digest");
    std::abort();
}

// Each thread's own context, set up for SHA-256 once: every authenticated request hashes
// its token, and a digest named anew each time (EVP_Digest with EVP_sha256()) looks the
// algorithm up under a lock that all threads share and counts a reference on it.
EVP_MD_CTX& ThreadContext() {
    thread_local const Context ctx = [] {
        Context made(EVP_MD_CTX_new());
        Require(made && EVP_DigestInit_ex2(made.get(), EVP_sha256(), nullptr) == 1);
        return made;
    }();
    return *ctx;
}

}  // namespace

Sha256Digest Sha256(std::string_view data) {
    Sha256Digest out{};
    unsigned int size = 0;
    EVP_MD_CTX& ctx = ThreadContext();
    // A null type starts the context's own digest again.
    Require(EVP_DigestInit_ex2(&ctx, nullptr, nullptr) == 1 && EVP_DigestUpdate(&ctx, data.data(), data.size()) == 1 &&
            EVP_DigestFinal_ex(&ctx, out.data(), &size) == 1 && size == out.size());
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
