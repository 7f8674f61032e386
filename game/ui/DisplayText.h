#pragma once
// The game's rules for player-visible text: wrapping by a character count, telling
// Arabic from Latin, and shaping for right-to-left display.
#include <string>
#include <string_view>

class DisplayText {
public:
    // Copies the text and adds a newline after a space, ".", "?", "؟" or "," once at
    // least charsCount characters have gone by since the last break; a newline of the
    // text is a break itself (nothing added after it, the count starts again).
    static std::string SplitIntoLines(std::string_view value, int charsCount);

    // True when any character is an Arabic letter from alef (U+0627) to alef maksura (U+0649).
    static bool IsArabic(std::string_view strCompare);

    // Shaped for display when IsArabic, otherwise unchanged: player names may be Latin,
    // and shaping a Latin name right-to-left would move its trailing punctuation.
    static std::string Localize(std::string_view text);

    // Shaping as the dialogs do it whatever the script: vowel marks kept, Western digits.
    static std::string ShapeForDisplay(std::string_view text);
};
