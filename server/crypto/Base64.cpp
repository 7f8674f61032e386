/*
 * Drops trailing '=', checks each character while mapping it to the standard alphabet, then
 * rebuilds the padding so that EVP_DecodeBlock gets whole groups of four.
 */
#include "server/crypto/Base64.h"

#include <openssl/evp.h>

namespace server {

std::optional<std::string> DecodeBase64(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    if (text.size() % 4 == 1) return std::nullopt;  // one stray character cannot end a group
    std::string standard;
    standard.reserve(text.size() + 3);
    for (char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                           c == '/';
        if (plain) standard.push_back(c);
        else if (c == '-') standard.push_back('+');
        else if (c == '_') standard.push_back('/');
        else return std::nullopt;
    }
    // Six characters give padding 2: 8 go in, 6 bytes come out and the resize below keeps 4. The
    // outer % 4 turns the 4 that a multiple of four would give into 0.
    const std::size_t padding = (4 - standard.size() % 4) % 4;
    standard.append(padding, '=');
    std::string out(standard.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(standard.data()),
                                        static_cast<int>(standard.size()));
    if (written < 0) return std::nullopt;
    // libcrypto counts the padding's zero bytes too.
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

}  // namespace server
