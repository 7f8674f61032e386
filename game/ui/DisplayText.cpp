#include "game/ui/DisplayText.h"

#include "platform/text/ArabicShaper.h"
#include "platform/text/Utf8.h"

namespace {

bool IsBreakCharacter(char32_t c) {
    return c == U' ' || c == U'.' || c == U'?' || c == U'\u061F' || c == U',' || c == U'\n';
}

}  // namespace

std::string DisplayText::SplitIntoLines(std::string_view value, int charsCount) {
    // Counts characters, not bytes: an Arabic letter is two bytes of UTF-8.
    std::string result;
    result.reserve(value.size() + value.size() / 8);
    int counter = 0;
    for (char32_t c : platform::text::DecodeUtf8(value)) {
        platform::text::AppendUtf8(result, c);
        // A line break of the text itself ends the line: no second break after it, and
        // the next line is counted from its start.
        if (c == U'\n') {
            counter = 0;
            continue;
        }
        if (counter >= charsCount && IsBreakCharacter(c)) {
            result.push_back('\n');
            counter = 0;
        }
        ++counter;
    }
    return result;
}

bool DisplayText::IsArabic(std::string_view strCompare) {
    for (char32_t c : platform::text::DecodeUtf8(strCompare)) {
        if (c >= 0x0627 && c <= 0x0649) {
            return true;
        }
    }
    return false;
}

std::string DisplayText::ShapeForDisplay(std::string_view text) {
    platform::text::ShapeOptions options;
    options.keepVowelMarks = true;
    options.easternDigits = false;
    return platform::text::ArabicShaper::Shape(text, options);
}

std::string DisplayText::Localize(std::string_view text) {
    if (IsArabic(text)) {
        return ShapeForDisplay(text);
    }
    return std::string(text);
}
