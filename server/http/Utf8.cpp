#include "server/http/Utf8.h"

#include <utf8.h>

#include <cstdint>
#include <iterator>

namespace server {

// utfcpp refuses overlong forms, surrogates and values past U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    // ASCII, most of what arrives, is valid as it is: only from the first other byte on
    // is there anything to check.
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return utf8::is_valid(text.begin() + static_cast<std::ptrdiff_t>(i), text.end());
}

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

std::u32string CodePoints(std::string_view text) {
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), U'\uFFFD');
    std::u32string out;
    out.reserve(valid.size());
    utf8::unchecked::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) { utf8::append(static_cast<char32_t>(cp), std::back_inserter(out)); }

}  // namespace server
