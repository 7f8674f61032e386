// Shaped output is compared code point by code point with forms checked by hand
// against the Unicode Arabic presentation form tables.
#include <gtest/gtest.h>

#include "platform/text/ArabicShaper.h"
#include "platform/text/Utf8.h"

using platform::text::ArabicShaper;
using platform::text::BaseDirection;
using platform::text::DecodeUtf8;
using platform::text::ShapeOptions;

namespace {

struct ShapeCase {
    const char* name;
    const char* logical;
    ShapeOptions options;
    std::u32string visual;
};

constexpr ShapeOptions kMarks{true, false, BaseDirection::RightToLeft};
constexpr ShapeOptions kNoMarks{false, false, BaseDirection::RightToLeft};
constexpr ShapeOptions kEastern{true, true, BaseDirection::RightToLeft};

class ShapeTable : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTable, ProducesVisualPresentationForms) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(DecodeUtf8(ArabicShaper::Shape(c.logical, c.options)), c.visual) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Arabic, ShapeTable,
    testing::Values(
        // beh alone, then initial+final, then initial+medial+final; visual order is reversed
        ShapeCase{"isolated", "ب", kMarks, U"\uFE8F"},
        ShapeCase{"initial_final", "بب", kMarks, U"\uFE90\uFE91"},
        ShapeCase{"medial", "ببب", kMarks, U"\uFE90\uFE92\uFE91"},
        // alef never joins to the left, so the meem after it stands alone
        ShapeCase{"lam_alef_final", "سلام", kMarks, U"\uFEE1\uFEFC\uFEB3"},
        ShapeCase{"lam_alef_isolated", "لا", kMarks, U"\uFEFB"},
        ShapeCase{"lam_alef_hamza", "لأ", kMarks, U"\uFEF7"},
        // marks on the lam keep the ligature; they follow it in their own order
        ShapeCase{"lam_mark_alef_isolated", "\u0644\u064E\u0627", kMarks, U"\uFEFB\u064E"},
        ShapeCase{"lam_mark_alef_final", "\u0644\u064A\u0644\u064B\u0627", kMarks,
                  U"\uFEFC\u064B\uFEF4\uFEDF"},
        ShapeCase{"lam_two_marks_madda", "\u0628\u0644\u0651\u064E\u0622", kMarks,
                  U"\uFEF6\u0651\u064E\uFE91"},
        ShapeCase{"lam_hamza_alef_marks_removed", "\u0644\u0654\u064E\u0625", kNoMarks,
                  U"\uFEF9\u0654"},
        ShapeCase{"tatweel_keeps_lam_alef_apart", "\u0644\u0640\u0627", kMarks, U"\uFE8E\u0640\uFEDF"},
        // the mark follows its letter in the drawn string so it lands on it
        ShapeCase{"marks_kept", "بَاب", kMarks, U"\uFE8F\uFE8E\uFE91\u064E"},
        ShapeCase{"marks_removed", "بَاب", kNoMarks, U"\uFE8F\uFE8E\uFE91"},
        ShapeCase{"shadda_removed", "محمّد", kNoMarks, U"\uFEAA\uFEE4\uFEA4\uFEE3"},
        ShapeCase{"digits_stay_left_to_right", "لديك 25 ذهبة", kMarks,
                  U"\uFE94\uFE92\uFEEB\uFEAB 25 \uFEDA\uFEF3\uFEAA\uFEDF"},
        ShapeCase{"eastern_digits", "لديك 25 ذهبة", kEastern,
                  U"\uFE94\uFE92\uFEEB\uFEAB \u0662\u0665 \uFEDA\uFEF3\uFEAA\uFEDF"},
        ShapeCase{"latin_first_in_arabic_line", "Ali علي", kMarks, U"\uFEF2\uFEE0\uFECB Ali"},
        ShapeCase{"latin_first_auto_direction", "Ali علي",
                  ShapeOptions{true, false, BaseDirection::Auto}, U"Ali \uFEF2\uFEE0\uFECB"},
        ShapeCase{"brackets_mirror", "(علي)", kMarks, U"(\uFEF2\uFEE0\uFECB)"},
        ShapeCase{"lines_keep_order", "سطر\nثاني", kMarks,
                  U"\uFEAE\uFEC4\uFEB3\n\uFEF2\uFEE7\uFE8E\uFE9B"},
        ShapeCase{"empty_lines_survive", "\nب\n", kMarks, U"\n\uFE8F\n"},
        ShapeCase{"latin_untouched", "Level 3", kMarks, U"Level 3"},
        // joiners and marks steer shaping, then vanish so no font draws a box for them
        ShapeCase{"controls_dropped", "\u200Fب\u200Dب", kMarks, U"\uFE90\uFE91"}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(ArabicShaper, ContainsArabicSeesLettersAndPresentationForms) {
    EXPECT_TRUE(ArabicShaper::ContainsArabic("Ali علي"));
    EXPECT_TRUE(ArabicShaper::ContainsArabic(ArabicShaper::Shape("سلام")));
    EXPECT_FALSE(ArabicShaper::ContainsArabic("Player 42"));
    EXPECT_FALSE(ArabicShaper::ContainsArabic(""));
}

TEST(Utf8, BrokenBytesBecomeReplacementAndTheRestSurvives) {
    EXPECT_EQ(DecodeUtf8("a\xFF" "b"), U"a\uFFFDb");
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");       // overlong '/'
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
    EXPECT_EQ(DecodeUtf8("\xD8"), U"\uFFFD");                 // cut short
    EXPECT_EQ(DecodeUtf8("\xD8" "\xA8\xD8"), U"\u0628\uFFFD");  // cut short at the end only
    EXPECT_EQ(DecodeUtf8("\xE2\x82" "ب"), U"\uFFFD\uFFFDب");     // cut short before a letter
    EXPECT_EQ(DecodeUtf8("\xF4\x90\x80\x80"), U"\uFFFD\uFFFD\uFFFD\uFFFD");  // past U+10FFFF
    EXPECT_EQ(platform::text::EncodeUtf8(U"ب😀"), "ب😀");
    EXPECT_EQ(platform::text::EncodeUtf8(std::u32string{U'a', 0x110000}), "a\uFFFD");
}

}  // namespace
