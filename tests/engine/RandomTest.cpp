/*
 * Draws many values from engine::Random with fixed seeds and checks their bounds and
 * repeatability. Whole-number ranges leave out their upper end, while decimal ranges may reach
 * both ends and can be given in either order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/Random.h"

using engine::Random;

namespace {

TEST(RandomTest, WholeNumbersStayInTheHalfOpenRange) {
    struct Case {
        int min, max;
    };
    Random r(42);
    for (const Case c : {Case{0, 4}, Case{-3, 2}, Case{10, 11}, Case{INT_MIN, INT_MAX}, Case{-5, -1}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened before subtracting, since INT_MAX minus INT_MIN does not fit an int.
        const long long width = static_cast<long long>(c.max) - c.min;
        // Full coverage is asked of narrow ranges only, as 2000 draws cannot fill the widest.
        // Case{-3, 2} must show all five values from -3 to 1.
        if (width <= 8) {
            EXPECT_EQ(static_cast<long long>(seen.size()), width) << c.min << ".." << c.max;
        }
    }
}

TEST(RandomTest, EmptyWholeRangeGivesItsMinimum) {
    Random r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    // A reversed whole range counts as empty and is not swapped, unlike a decimal one.
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(RandomTest, DecimalsStayInTheClosedRangeInEitherOrder) {
    Random r(7);
    for (int i = 0; i < 5000; ++i) {
        const float a = r.Range(0.5f, 2.0f);
        ASSERT_GE(a, 0.5f);
        ASSERT_LE(a, 2.0f);
        const float b = r.Range(3.0f, -1.0f);
        ASSERT_GE(b, -1.0f);
        ASSERT_LE(b, 3.0f);
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
}

TEST(RandomTest, SameSeedRepeatsTheSequence) {
    Random a(123);
    Random b(123);
    Random c(124);
    std::vector<int> sa, sb, sc;
    for (int i = 0; i < 20; ++i) {
        sa.push_back(a.Range(0, 1000));
        sb.push_back(b.Range(0, 1000));
        sc.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Seeding again restarts the sequence from its first value.
    a.Seed(123);
    EXPECT_EQ(a.Range(0, 1000), sa[0]);
    EXPECT_EQ(a.GetSeed(), 123u);
}

}  // namespace
