/*
 * Chooses one installed face for Arabic and one for Latin from fontconfig's ranked list, taking
 * the first scalable face whose character set holds every required code point. Find builds those
 * sets from the range tables, tries the full Arabic set before the basic one, and keeps the Arabic
 * face for Latin too when its file covers both. The two public checks read a given file instead of
 * searching. The public entries pass through EnsureInit before they touch fontconfig, and the
 * objects created here sit in unique_ptrs, so early returns free them.
 */
#include "platform/text/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Log.h"

namespace platform::text {
namespace {

using Range = std::pair<FcChar32, FcChar32>;

// The Arabic letters and marks the game writes, and every presentation form assigned
// up to Unicode 13 (all that the shaper can emit).
constexpr std::array kArabicFull{
    Range{0x0621, 0x063A}, Range{0x0641, 0x0652}, Range{0x060C, 0x060C},
    Range{0x061B, 0x061B}, Range{0x061F, 0x061F}, Range{0x0660, 0x0669},
    Range{0xFB50, 0xFBC1}, Range{0xFBD3, 0xFD3F}, Range{0xFD50, 0xFD8F},
    Range{0xFD92, 0xFDC7}, Range{0xFDF0, 0xFDFD}, Range{0xFE70, 0xFE74},
    Range{0xFE76, 0xFEFC},
};
// Enough for Arabic proper (not Persian or Urdu letters): the basic forms and lam-alef.
constexpr std::array kArabicBasic{
    Range{0x0621, 0x063A}, Range{0x0641, 0x0652}, Range{0x060C, 0x060C},
    Range{0x061F, 0x061F}, Range{0xFE70, 0xFE74}, Range{0xFE76, 0xFEFC},
};
// Printable ASCII, space to tilde: 95 characters. Accented letters are not required, so a face
// without them still passes.
constexpr std::array kLatin{Range{0x0020, 0x007E}};

struct CharSetDeleter { void operator()(FcCharSet* set) const { FcCharSetDestroy(set); } };
struct PatternDeleter { void operator()(FcPattern* p) const { FcPatternDestroy(p); } };
struct FontSetDeleter { void operator()(FcFontSet* s) const { FcFontSetDestroy(s); } };
using CharSetPtr = std::unique_ptr<FcCharSet, CharSetDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

// Both ends of a range are included: Range{0x0660, 0x0669} adds ten code points, and a range with
// equal ends adds one.
template <std::size_t N>
CharSetPtr MakeCharSet(const std::array<Range, N>& ranges) {
    CharSetPtr set(FcCharSetCreate());
    for (auto [first, last] : ranges) {
        for (FcChar32 cp = first; cp <= last; ++cp) {
            FcCharSetAddChar(set.get(), cp);
        }
    }
    return set;
}

// One missing code point is enough to fail. The set returned in `have` still belongs to the
// pattern, so it must not be destroyed here.
bool Covers(const FcPattern* font, const FcCharSet* required) {
    FcCharSet* have = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &have) != FcResultMatch || have == nullptr) {
        return false;
    }
    return FcCharSetIsSubset(required, have) == FcTrue;
}

// Reads the face from the file itself, not from the configured font list. A file or index that
// cannot be read yields no pattern and counts as not covering.
bool FileCovers(const std::filesystem::path& file, int index, const FcCharSet* required) {
    int count = 0;
    PatternPtr pattern(FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), index,
                                       nullptr, &count));
    return pattern && Covers(pattern.get(), required);
}

// Copies the strings, which belong to the pattern, so the result outlives the sorted list. Only
// the file name is essential; other missing properties leave the defaults.
std::optional<FontFace> ToFace(const FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    FontFace face;
    face.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) {
        face.index = index;
    }
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
        face.family = reinterpret_cast<const char*>(family);
    }
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) == FcResultMatch) {
        // Semi-bold (180) already counts as bold, while medium (100) does not.
        face.bold = weight >= FC_WEIGHT_DEMIBOLD;
    }
    return face;
}

// Fontconfig's own ranking (user configuration, family, weight), filtered to faces
// that really hold every required code point.
std::optional<FontFace> BestCovering(const char* family, const char* lang, FontWeight weight,
                                     const FcCharSet* required) {
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (lang != nullptr) {
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        weight == FontWeight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // The configuration's rules run first, then the defaults fill what is still unset; FcFontSort
    // expects a pattern that has been through both.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    // FcFalse keeps the list untrimmed. Trimming drops a face whose characters the earlier ones
    // cover between them, yet that may be the single face that holds them all.
    FontSetPtr sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted) {
        return std::nullopt;
    }
    for (int i = 0; i < sorted->nfont; ++i) {
        const FcPattern* font = sorted->fonts[i];
        FcBool scalable = FcFalse;
        // The scalable request in the pattern only affects the ranking, so bitmap faces can still
        // be listed and are skipped here.
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) {
            continue;
        }
        if (Covers(font, required)) {
            return ToFace(font);
        }
    }
    return std::nullopt;
}

// The static initialiser runs once even with several threads calling, so the exit handler is
// registered once. A failure is remembered and not retried.
bool EnsureInit() {
    static const bool ok = [] {
        if (FcInit() != FcTrue) {
            return false;
        }
        // Hand fontconfig's configuration back at exit, so leak checkers see only ours.
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ok;
}

// Worded as a fragment without capital or full stop, because callers append it after a semicolon.
std::string InstallHint() {
    return std::string("install the Debian package ") + FontLocator::kFontPackage +
           " (sudo apt-get install " + FontLocator::kFontPackage + ")";
}

}  // namespace

// Demands the full set, so a face that Find accepted through its basic fallback can still get
// false here.
bool FontLocator::CoversArabic(const std::filesystem::path& file, int index) {
    if (!EnsureInit()) {
        return false;
    }
    return FileCovers(file, index, MakeCharSet(kArabicFull).get());
}

bool FontLocator::CoversLatin(const std::filesystem::path& file, int index) {
    if (!EnsureInit()) {
        return false;
    }
    return FileCovers(file, index, MakeCharSet(kLatin).get());
}

Expected<FontSet> FontLocator::Find(FontWeight weight) {
    if (!EnsureInit()) {
        return Error{"fontconfig could not be initialised, so no font can be found; " + InstallHint()};
    }
    const auto full = MakeCharSet(kArabicFull);
    // The family name is a preference, not a condition: if that font is absent or incomplete, the
    // next ranked face that covers the set is taken.
    std::optional<FontFace> arabic = BestCovering("Noto Sans Arabic", "ar", weight, full.get());
    if (!arabic) {
        const auto basic = MakeCharSet(kArabicBasic);
        arabic = BestCovering("Noto Sans Arabic", "ar", weight, basic.get());
        if (arabic) {
            Log::Warning("Font {} lacks some Arabic presentation forms (Persian and Urdu letters may not show); {}",
                arabic->family, InstallHint());
        }
    }
    if (!arabic) {
        return Error{"No installed font covers Arabic with its presentation forms (U+FB50-U+FDFF, "
                     "U+FE70-U+FEFF); " + InstallHint()};
    }

    FontSet set;
    set.arabic = *arabic;
    const auto latin = MakeCharSet(kLatin);
    // Checked with the chosen file and face index, so one face serves both scripts where possible;
    // otherwise Latin gets its own search, with no language given.
    if (FileCovers(arabic->file, arabic->index, latin.get())) {
        set.latin = *arabic;
    } else if (auto face = BestCovering("Noto Sans", nullptr, weight, latin.get())) {
        set.latin = *face;
    } else {
        return Error{"No installed font covers Latin letters for names and numbers; " + InstallHint()};
    }
    return set;
}

}  // namespace platform::text
