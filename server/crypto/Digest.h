#pragma once
// SHA-256 (OpenSSL's libcrypto), used to keep only digests of login tokens and purchase
// tokens in the database.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);
std::string ToHex(const std::uint8_t* data, std::size_t size);
inline std::string ToHex(const Sha256Digest& d) { return ToHex(d.data(), d.size()); }

}  // namespace server
