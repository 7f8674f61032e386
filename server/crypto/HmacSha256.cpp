#include "server/crypto/HmacSha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace server {

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
    Sha256Digest out{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), out.data(), &length);
    return out;
}

}  // namespace server
