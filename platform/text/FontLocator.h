#pragma once
// Finds, through fontconfig, the font files the text drawer needs: one that covers
// Arabic with its presentation forms and one for Latin runs (often the same file).
#include <filesystem>
#include <string>

#include "platform/Expected.h"

namespace platform::text {

enum class FontWeight { Regular, Bold };

struct FontFace {
    std::filesystem::path file;
    int index = 0;          // face inside a collection file
    std::string family;
    bool bold = false;      // false for a bold request means the drawer must embolden
};

struct FontSet {
    FontFace arabic;
    FontFace latin;
};

class FontLocator {
public:
    // The fonts, or a message for the player that names the package to install.
    static Expected<FontSet> Find(FontWeight weight);

    // The Debian package whose fonts this game is laid out with.
    static constexpr const char* kFontPackage = "fonts-noto-core";

    // What a face must cover to be used: checked against the file itself, so a font
    // that only claims the language through fontconfig's rules is not picked.
    static bool CoversArabic(const std::filesystem::path& file, int index = 0);
    static bool CoversLatin(const std::filesystem::path& file, int index = 0);
};

}  // namespace platform::text
