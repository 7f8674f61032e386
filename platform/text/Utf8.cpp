#include "platform/text/Utf8.h"

#include <utf8.h>

#include <iterator>

namespace platform::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    auto it = utf8.begin();
    while (it != utf8.end()) {
        // Decodes up to the first bad byte unchecked (it has just been validated), then
        // replaces that one byte, so every broken byte costs exactly one U+FFFD.
        const auto bad = utf8::find_invalid(it, utf8.end());
        utf8::unchecked::utf8to32(it, bad, std::back_inserter(out));
        if (bad == utf8.end()) {
            break;
        }
        out.push_back(kReplacement);
        it = std::next(bad);
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {  // no UTF-8 form exists
        cp = kReplacement;
    }
    utf8::unchecked::append(cp, std::back_inserter(out));
}

std::string EncodeUtf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size() * 2);
    for (char32_t cp : codePoints) {
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace platform::text
