// Runs against the machine's real fontconfig; the fonts come from scripts/deps.
#include <gtest/gtest.h>

#include "platform/text/FontLocator.h"

using platform::text::FontLocator;
using platform::text::FontWeight;

namespace {

TEST(FontLocator, FindsArabicWithPresentationFormsAndLatinForBothWeights) {
    for (FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
        const auto lookup = FontLocator::Find(weight);
        ASSERT_TRUE(lookup.fonts.has_value()) << lookup.error;
        EXPECT_TRUE(lookup.error.empty());
        const auto& fonts = *lookup.fonts;
        EXPECT_TRUE(FontLocator::CoversArabic(fonts.arabic.file, fonts.arabic.index))
            << fonts.arabic.file;
        EXPECT_TRUE(FontLocator::CoversLatin(fonts.latin.file, fonts.latin.index))
            << fonts.latin.file;
        EXPECT_EQ(fonts.arabic.bold, weight == FontWeight::Bold) << fonts.arabic.file;
    }
}

TEST(FontLocator, CoverageChecksTheFileItself) {
    EXPECT_FALSE(FontLocator::CoversArabic("/nonexistent/font.ttf"));
    const auto lookup = FontLocator::Find(FontWeight::Regular);
    ASSERT_TRUE(lookup.fonts.has_value()) << lookup.error;
    // A Latin-only face must not pass as an Arabic one.
    if (lookup.fonts->latin.file != lookup.fonts->arabic.file) {
        EXPECT_FALSE(FontLocator::CoversArabic(lookup.fonts->latin.file, lookup.fonts->latin.index));
    }
}

}  // namespace
