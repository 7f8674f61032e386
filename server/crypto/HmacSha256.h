#pragma once
// HMAC-SHA-256 (RFC 2104, OpenSSL's libcrypto): a keyed digest, for credentials the server must recognise
// again but never keep as they were sent.
#include <string_view>

#include "server/crypto/Digest.h"

namespace server {

Sha256Digest HmacSha256(std::string_view key, std::string_view message);

}  // namespace server
