#pragma once
// HMAC-SHA-256 (RFC 2104, OpenSSL's libcrypto): a keyed digest, for credentials the server must recognise
// again but never keep as they were sent.
#include <memory>
#include <string_view>

#include "server/crypto/Digest.h"

struct evp_md_ctx_st;

namespace server {

Sha256Digest HmacSha256(std::string_view key, std::string_view message);

// One key used for many messages: the key's inner and outer digest states are made once,
// so a message costs its own hashing only. Safe to use from several threads at once.
class HmacSha256Key {
public:
    explicit HmacSha256Key(std::string_view key);
    Sha256Digest Sign(std::string_view message) const;

private:
    struct Free {
        void operator()(evp_md_ctx_st* ctx) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> inner_, outer_;
};

}  // namespace server
