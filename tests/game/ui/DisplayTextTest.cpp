#include <gtest/gtest.h>

#include "game/ui/DisplayText.h"
#include "platform/text/ArabicShaper.h"

namespace {

struct SplitCase {
    const char* name;
    const char* text;
    int chars;
    const char* expected;
};

class SplitIntoLinesTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitIntoLinesTable, BreaksOnlyAfterBreakCharactersOnceTheLineIsLongEnough) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(DisplayText::SplitIntoLines(c.text, c.chars), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    DisplayText, SplitIntoLinesTable,
    testing::Values(
        SplitCase{"short_text_unchanged", "مرحبا بك", 25, "مرحبا بك"},
        SplitCase{"no_break_character_after_limit", "abc defghijklmnopqrstuvwxyz0123456789", 25,
                  "abc defghijklmnopqrstuvwxyz0123456789"},
        // the counter restarts at the break and the break character itself counts as one
        SplitCase{"counter_restarts", "ab cd ef gh", 3, "ab cd \nef \ngh"},
        SplitCase{"break_exactly_at_limit", "abc d", 3, "abc \nd"},
        SplitCase{"one_short_of_limit", "ab c", 3, "ab c"},
        SplitCase{"each_break_character", "aaa.bbb?ccc\u061Fddd,eee\nfff", 3,
                  "aaa.\nbbb?\nccc\u061F\nddd,\neee\nfff"},
        // a line break of the text ends its line: never doubled, and the count starts again
        SplitCase{"own_break_not_doubled", "aaa\nbb", 3, "aaa\nbb"},
        SplitCase{"own_break_restarts_count", "ab\ncd ef", 3, "ab\ncd ef"},
        SplitCase{"other_punctuation_never_breaks", "aaa!bbb;ccc", 3, "aaa!bbb;ccc"},
        // counted in characters: five Arabic letters are ten bytes
        SplitCase{"arabic_counts_characters", "ببببب ب", 5, "ببببب \nب"},
        SplitCase{"arabic_below_limit_in_characters", "بببب ب", 5, "بببب ب"},
        SplitCase{"empty", "", 25, ""}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(DisplayText, IsArabicLooksForLettersFromAlefToAlefMaksura) {
    EXPECT_TRUE(DisplayText::IsArabic("Ali علي"));
    EXPECT_TRUE(DisplayText::IsArabic("\u0627"));   // alef, first of the range
    EXPECT_TRUE(DisplayText::IsArabic("\u0649"));   // alef maksura, last of the range
    EXPECT_FALSE(DisplayText::IsArabic("\u0626"));  // yeh with hamza, just below
    EXPECT_FALSE(DisplayText::IsArabic("\u064A"));  // yeh, just above
    EXPECT_FALSE(DisplayText::IsArabic("\u0661\u0662"));  // Arabic-Indic digits are no letters
    EXPECT_FALSE(DisplayText::IsArabic("Player_7"));
    EXPECT_FALSE(DisplayText::IsArabic(""));
}

TEST(DisplayText, LocalizeShapesArabicKeepsMarksAndWesternDigits) {
    // "لَديك 25" : lam with fatha, then the number
    EXPECT_EQ(DisplayText::Localize("لَديك 25"), "25 \uFEDA\uFEF3\uFEAA\uFEDF\u064E");
    EXPECT_EQ(DisplayText::Localize("سلام"), "\uFEE1\uFEFC\uFEB3");
}

TEST(DisplayText, LocalizeLeavesLatinNamesAlone) {
    // shaped right-to-left this name would come out as "!Sam"
    EXPECT_EQ(DisplayText::Localize("Sam!"), "Sam!");
    EXPECT_EQ(DisplayText::Localize("Player (2)"), "Player (2)");
}

TEST(DisplayText, WrappedThenShapedKeepsLinesTopToBottom) {
    const std::string shaped = DisplayText::Localize(DisplayText::SplitIntoLines("سطر ثاني", 3));
    EXPECT_EQ(shaped, "\u0020\uFEAE\uFEC4\uFEB3\n\uFEF2\uFEE7\uFE8E\uFE9B");
}

}  // namespace
