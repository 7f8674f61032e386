#include "platform/text/ArabicShaper.h"

#include <fribidi.h>

#include <vector>

#include "platform/text/Utf8.h"

namespace platform::text {
namespace {

constexpr char32_t kLam = 0x0644;
constexpr char32_t kLamInitial = 0xFEDF;
constexpr char32_t kLamMedial = 0xFEE0;
constexpr char32_t kLigatureFiller = 0xFEFF;  // what FriBidi leaves where a ligature's alef was

// The isolated lam-alef ligature for an alef that takes one (madda, hamza above, hamza
// below, bare), 0 for anything else; the final form is the next code point.
char32_t IsolatedLamAlef(char32_t alef) {
    switch (alef) {
        case 0x0622: return 0xFEF5;
        case 0x0623: return 0xFEF7;
        case 0x0625: return 0xFEF9;
        case 0x0627: return 0xFEFB;
        default: return 0;
    }
}

// FriBidi forms lam-alef only when the two letters touch. Marks between them (a tanween
// or shadda on the lam, a combining hamza) are transparent to joining, so the pair is
// still joined and the ligature is still mandatory: the lam becomes the ligature, the
// marks follow it in their order and the alef becomes the filler that is dropped later.
// A tatweel or ZWNJ between them is not transparent and keeps the letters apart.
void JoinLamAlefAcrossMarks(std::u32string_view logical, const std::vector<FriBidiArabicProp>& joining,
                            std::vector<FriBidiChar>& shaped) {
    for (std::size_t lam = 0; lam < logical.size(); ++lam) {
        if (logical[lam] != kLam || (shaped[lam] != kLamInitial && shaped[lam] != kLamMedial)) {
            continue;  // not a lam, or a lam that does not join the letter after it
        }
        std::size_t alef = lam + 1;
        while (alef < logical.size() && FRIBIDI_TEST_BITS(joining[alef], FRIBIDI_MASK_TRANSPARENT)) {
            ++alef;
        }
        const char32_t ligature = alef < logical.size() ? IsolatedLamAlef(logical[alef]) : 0;
        if (alef == lam + 1 || ligature == 0) {
            continue;  // touching pairs are FriBidi's own ligatures
        }
        shaped[lam] = shaped[lam] == kLamMedial ? ligature + 1 : ligature;
        shaped[alef] = kLigatureFiller;
    }
}

std::u32string Prepare(std::u32string_view logical, const ShapeOptions& options) {
    std::u32string text;
    text.reserve(logical.size());
    for (char32_t cp : logical) {
        if (!options.keepVowelMarks && ArabicShaper::IsVowelMark(cp)) {
            continue;
        }
        if (options.easternDigits && cp >= U'0' && cp <= U'9') {
            cp = 0x0660 + (cp - U'0');
        }
        text.push_back(cp);
    }
    return text;
}

}  // namespace

bool ArabicShaper::IsInvisibleControl(char32_t cp) {
    return cp == kLigatureFiller
        || (cp >= 0x200B && cp <= 0x200F)     // ZWSP, ZWNJ, ZWJ, LRM, RLM
        || (cp >= 0x202A && cp <= 0x202E)     // embeddings and overrides
        || (cp >= 0x2066 && cp <= 0x2069)     // isolates
        || cp == 0x061C;                      // Arabic letter mark
}

bool ArabicShaper::IsArabicCodePoint(char32_t cp) {
    return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F)
        || (cp >= 0x08A0 && cp <= 0x08FF) || (cp >= 0xFB50 && cp <= 0xFDFF)
        || (cp >= 0xFE70 && cp <= 0xFEFC);
}

bool ArabicShaper::IsVowelMark(char32_t cp) {
    return (cp >= 0x064B && cp <= 0x0652) || cp == 0x0670;
}

bool ArabicShaper::ContainsArabic(std::string_view utf8) {
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (IsArabicCodePoint(cp)) {
            return true;
        }
    }
    return false;
}

std::u32string ArabicShaper::ShapeLine(std::u32string_view logical, const ShapeOptions& options) {
    std::u32string text = Prepare(logical, options);
    if (text.empty()) {
        return text;
    }
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size());
    std::vector<FriBidiArabicProp> joining(chars.size());

    fribidi_get_bidi_types(chars.data(), length, types.data());
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    FriBidiParType base = options.direction == BaseDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                          : FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base,
                                            levels.data()) == 0) {
        // Only fails on allocation; the unshaped text is still better than nothing.
        return text;
    }
    fribidi_get_joining_types(chars.data(), length, joining.data());
    fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(flags, levels.data(), length, joining.data(), chars.data());
    JoinLamAlefAcrossMarks(text, joining, chars);
    if (fribidi_reorder_line(flags, types.data(), length, 0, base, levels.data(), chars.data(),
                             nullptr) == 0) {
        return text;
    }

    std::u32string visual;
    visual.reserve(chars.size());
    for (FriBidiChar cp : chars) {
        if (!IsInvisibleControl(cp)) {
            visual.push_back(cp);
        }
    }
    return visual;
}

std::string ArabicShaper::Shape(std::string_view logical, const ShapeOptions& options) {
    std::string out;
    out.reserve(logical.size() * 2);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = logical.find('\n', start);
        const std::string_view line =
            logical.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out += EncodeUtf8(ShapeLine(DecodeUtf8(line), options));
        if (end == std::string_view::npos) {
            break;
        }
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace platform::text
