// Runs against the machine's real fontconfig; the fonts come from scripts/deps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/text/FontLocator.h"

using platform::text::FontLocator;
using platform::text::FontWeight;

namespace {

TEST(FontLocator, FindsArabicWithPresentationFormsAndLatinForBothWeights) {
    for (FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
        const auto lookup = FontLocator::Find(weight);
        ASSERT_TRUE(lookup) << lookup.error().message;
        const auto& fonts = *lookup;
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
    ASSERT_TRUE(lookup) << lookup.error().message;
    // A Latin-only face must not pass as an Arabic one.
    if (lookup->latin.file != lookup->arabic.file) {
        EXPECT_FALSE(FontLocator::CoversArabic(lookup->latin.file, lookup->latin.index));
    }
}

TEST(FontLocatorDeathTest, WithNoFontsTheErrorNamesThePackageToInstall) {
    // A fontconfig setup that knows no font folder, in a fresh process so this
    // process's own fontconfig state plays no part.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto dir = std::filesystem::temp_directory_path() / "qilaa_no_fonts";
    std::filesystem::create_directories(dir);
    const auto conf = dir / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir.string()
                        << "</cachedir></fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    EXPECT_EXIT(
        {
            const auto lookup = FontLocator::Find(FontWeight::Regular);
            if (lookup) std::exit(1);
            std::fputs(lookup.error().message.c_str(), stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "No installed font covers Arabic.*fonts-noto-core");
    ::unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove_all(dir);
}

}  // namespace
