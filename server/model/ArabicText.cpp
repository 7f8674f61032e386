/*
 * Reduces Arabic text to a comparable form and measures how many words two such texts share.
 * NormaliseArabic decodes the text to code points, skips marks, folds each remaining character and
 * writes UTF-8 again. WordOverlap expects that output: its word list is spelled in folded letters,
 * and it splits at single spaces.
 */
#include "server/model/ArabicText.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "server/http/Utf8.h"

namespace server {
namespace {

bool IsMark(char32_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06ED) || c == 0x0640;  // the last is tatweel
}

// The letter a variant stands for; 0 drops it, a space separates words.
char32_t Folded(char32_t c) {
    switch (c) {
        case U'أ': case U'إ': case U'آ': case U'ٱ': return U'ا';
        case U'ى': case U'ئ': return U'ي';
        case U'ة': return U'ه';
        case U'ؤ': return U'و';
        case U'ء': return 0;
        default: break;
    }
    if (c >= U'٠' && c <= U'٩') return U'0' + (c - U'٠');
    if (c >= U'۰' && c <= U'۹') return U'0' + (c - U'۰');
    if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
    // The first Arabic range includes tatweel, which does not get here because NormaliseArabic
    // skips marks first.
    const bool letterOrDigit = (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || (c >= 0x0621 && c <= 0x064A) ||
                               (c >= 0x0671 && c <= 0x06D3);
    // Symbols that change what a text says ("C" and "C++", "م/ث²") are kept.
    constexpr std::u32string_view kMeaningful = U"+#%=<>*/^&@$²³°";
    return letterOrDigit || kMeaningful.find(c) != std::u32string_view::npos ? c : U' ';
}

}  // namespace

std::string NormaliseArabic(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool space = false;
    for (char32_t c : CodePoints(text)) {
        if (IsMark(c)) continue;
        const char32_t f = Folded(c);
        if (f == 0) continue;
        if (f == U' ') {
            // A separator is only noted, then written before the next kept character, so runs
            // shrink to one space and none stands at either end: " C++ ؟" gives "c++".
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(' ');
        space = false;
        AppendUtf8(out, f);
    }
    return out;
}

double WordOverlap(std::string_view a, std::string_view b) {
    // Entries must be in folded spelling ("الي", not "إلى"), or no normalised word equals them.
    static constexpr std::string_view kPlain[] = {"ما", "ماذا", "من", "هو", "هي", "في", "على", "عن", "الي", "اي",
                                                  "كم", "متي", "اين", "كيف", "هل", "التي", "الذي", "او", "و", "ب",
                                                  "ل", "مع", "بين", "الا", "لا", "كان", "كانت", "يسمي", "تسمي"};
    auto words = [](std::string_view text) {
        std::vector<std::string_view> out;
        while (!text.empty()) {
            const std::size_t space = text.find(' ');
            std::string_view word = text.substr(0, space);
            text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
            if (std::find(std::begin(kPlain), std::end(kPlain), word) != std::end(kPlain)) continue;
            constexpr std::string_view kArticle = "ال";
            // Sizes are in bytes, two per Arabic letter: the article goes only when at least three
            // letters remain, so "البيت" becomes "بيت" while "الله" stays whole.
            if (word.size() > kArticle.size() + 4 && word.substr(0, kArticle.size()) == kArticle)
                word.remove_prefix(kArticle.size());
            if (std::find(out.begin(), out.end(), word) == out.end()) out.push_back(word);
        }
        return out;
    };
    auto wa = words(a), wb = words(b);
    if (wa.size() > wb.size()) std::swap(wa, wb);
    // When one side has nothing but plain words there is no share to compute, and the division
    // below would be by zero; the texts then count as alike only when identical.
    if (wa.empty()) return a == b ? 1.0 : 0.0;
    std::size_t shared = 0;
    for (auto w : wa) {
        const bool found = std::any_of(wb.begin(), wb.end(), [w](std::string_view other) {
            const auto& [shorter, longer] = w.size() <= other.size() ? std::pair(w, other) : std::pair(other, w);
            // Six bytes are three Arabic letters; shorter words must match exactly, so that a
            // two-letter word does not match every longer one it begins.
            return shorter.size() >= 6 ? longer.substr(0, shorter.size()) == shorter : shorter == longer;
        });
        shared += found;
    }
    return static_cast<double>(shared) / static_cast<double>(wa.size());
}

}  // namespace server
