#pragma once
// Turns logical Arabic text into what a left-to-right glyph drawer needs: presentation
// forms (joined letters, lam-alef ligatures) in visual order, one line at a time.
// Two choices of ours that other shapers make differently: vowel marks stay combining
// characters drawn after their letter (not the spacing forms U+FE70-U+FE7F), and alef
// maksura joins on both sides as Unicode's joining table has it (U+FBE8/U+FBE9 inside
// a word) rather than only to the letter before it.
#include <string>
#include <string_view>

namespace platform::text {

enum class BaseDirection {
    RightToLeft,  // the game's own texts: an Arabic sentence may start with a Latin word
    Auto,         // the first strong letter decides (Unicode rules P2/P3)
};

struct ShapeOptions {
    bool keepVowelMarks = true;
    bool easternDigits = false;  // 0-9 become U+0660-U+0669
    BaseDirection direction = BaseDirection::RightToLeft;
};

class ArabicShaper {
public:
    // Every '\n'-separated line is shaped on its own and the lines keep their
    // top-to-bottom order, so text wrapped before shaping stays wrapped.
    static std::string Shape(std::string_view logical, const ShapeOptions& options = {});
    static std::u32string ShapeLine(std::u32string_view logical, const ShapeOptions& options = {});

    // Any code point of the Arabic blocks, presentation forms included; used to pick
    // right alignment for text that has already been shaped.
    static bool ContainsArabic(std::string_view utf8);
    static bool IsArabicCodePoint(char32_t cp);
    // The harakat, tanween, shadda, sukun and the dagger alef: what `keepVowelMarks`
    // removes. A combining hamza or madda is part of the spelling and always stays.
    static bool IsVowelMark(char32_t cp);
    // Zero-width controls that only steer shaping and ordering; they are dropped from
    // the shaped text, where they would only show up as missing-glyph boxes.
    static bool IsInvisibleControl(char32_t cp);
};

}  // namespace platform::text
