#include "server/http/Utf8.h"

#include <utf8.h>

#include <cstdint>

namespace server {

// utfcpp refuses overlong forms, surrogates and values past U+10FFFF.
bool IsValidUtf8(std::string_view text) { return utf8::is_valid(text.begin(), text.end()); }

std::size_t CodePointCount(std::string_view text) {
    return static_cast<std::size_t>(utf8::unchecked::distance(text.begin(), text.end()));
}

bool HasControlCharacters(std::string_view text) {
    if (!IsValidUtf8(text)) return true;
    for (auto it = text.begin(); it != text.end();) {
        const std::uint32_t cp = utf8::unchecked::next(it);
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return true;
    }
    return false;
}

}  // namespace server
