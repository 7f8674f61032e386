// Counted nouns take the form Arabic grammar gives the number.
#include <gtest/gtest.h>

#include "game/ui/ArabicCount.h"
#include "game/ui/WaitExplained.h"

namespace {

// Checks the wording of counted nouns, with the figure and beneath it, and the clock text of
// WaitExplained against fixed examples.
TEST(ArabicCount, TheNounAgreesWithTheNumber) {
    struct Case {
        long long n;
        const char* expected;
    };
    // 1 and 2 are worded without a figure. Above that the last two digits decide: 103 reads like 3
    // and 111 like 11, but 102 takes the bare singular, not the dual.
    for (const Case& c : {Case{1, "دينار واحد"}, Case{2, "ديناران"}, Case{3, "3 دنانير"}, Case{10, "10 دنانير"},
                          Case{11, "11 ديناراً"}, Case{99, "99 ديناراً"}, Case{100, "100 دينار"},
                          Case{102, "102 دينار"}, Case{103, "103 دنانير"}, Case{111, "111 ديناراً"},
                          Case{2000, "2000 دينار"}, Case{0, "0 دينار"}})
        EXPECT_EQ(ArabicCount::Dinars(c.n), c.expected) << c.n;
    // A feminine noun takes the feminine "one".
    EXPECT_EQ(ArabicCount::Of(1, ArabicCount::Match), "مباراة واحدة");
    EXPECT_EQ(ArabicCount::Of(5, ArabicCount::Match), "5 مباريات");
}

TEST(ArabicCount, UnderAFigureShownAloneTheNounAgreesWithIt) {
    struct Case {
        long long n;
        const char* expected;
    };
    // The figure stands elsewhere, so 1 gives the noun without its "one".
    for (const Case& c : {Case{1, "دينار"}, Case{2, "ديناران"}, Case{5, "دنانير"}, Case{20, "ديناراً"},
                          Case{100, "دينار"}, Case{500, "دينار"}, Case{105, "دنانير"}})
        EXPECT_STREQ(ArabicCount::NounFor(c.n, ArabicCount::Dinar), c.expected) << c.n;
}

TEST(WaitExplained, TheClockShowsHoursOnlyWhenThereAreAny) {
    EXPECT_EQ(WaitExplained::Clock(0), "00:00");
    EXPECT_EQ(WaitExplained::Clock(59), "00:59");
    // 82,800 + 3,540 + 12 = 86,352 seconds.
    EXPECT_EQ(WaitExplained::Clock(3600 * 23 + 60 * 59 + 12), "23:59:12");
    // Negative time reads as zero.
    EXPECT_EQ(WaitExplained::Clock(-5), "00:00");
}

}  // namespace
