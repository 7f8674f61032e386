/*
 * Builds a search key in one pass over the code points, dropping the ignored marks first and
 * folding what remains to one representative character.
 */
#include "server/model/SearchName.h"

#include "server/http/Utf8.h"

namespace server {
namespace {

bool Dropped(char32_t c) { return c == 0x0640 || (c >= 0x064B && c <= 0x0655) || c == 0x0670; }

char32_t Unified(char32_t c) {
    switch (c) {
        case 0x0622:
        case 0x0623:
        case 0x0625:
        case 0x0671:
            return 0x0627;
        case 0x0649:
            return 0x064A;
        case 0x0629:
            return 0x0647;
        default:
            return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    }
}

}  // namespace

std::string SearchKey(std::string_view text) {
    std::string out;
    // The input's length is room enough: characters are dropped or replaced by ones of equal UTF-8
    // length.
    out.reserve(text.size());
    for (char32_t c : CodePoints(text)) {
        if (!Dropped(c)) AppendUtf8(out, Unified(c));
    }
    return out;
}

}  // namespace server
