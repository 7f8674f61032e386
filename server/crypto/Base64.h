#pragma once
// Base64 text to bytes (libcrypto), for pictures uploaded inside form fields. Both
// alphabets are read ('+' '/' and the URL-safe '-' '_'), with or without '=' padding.
#include <optional>
#include <string>
#include <string_view>

namespace server {

// nullopt for any other character (whitespace included) or a group cut short.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace server
