/*
 * Checks the front end's flags when they are registered on a CLI11 app, alone or beside the app's
 * own options. AddFrontEndFlags ties them to a FrontEndOptions object, which parsing then fills,
 * so that object must live as long as the app is used. The local Parse helper turns a parse error
 * into text, which lets a test compare success with an empty string.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "engine/sdl/FrontEndFlags.h"

namespace {

using engine::sdl::FrontEndOptions;

// Parses the words as a command line would give them; the parse error's text, or empty.
std::string Parse(CLI::App& app, std::vector<std::string> words) {
    std::reverse(words.begin(), words.end());  // CLI11 takes the words last first
    try {
        app.parse(words);
    } catch (const CLI::ParseError& e) {
        return e.what();
    }
    return "";
}

TEST(FrontEndFlags, ReadOurFlagsBesideTheAppsOptions) {
    FrontEndOptions options;
    std::string profile;
    CLI::App app;
    app.add_option("--profile", profile);
    engine::sdl::AddFrontEndFlags(app, options);
    EXPECT_EQ(Parse(app, {"--profile", "p2", "--headless", "--window", "720x1280", "--time-scale=4", "--seed", "99",
                          "--automation"}),
              "");
    EXPECT_EQ(profile, "p2");
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.automation);
    EXPECT_EQ(options.width, 720);
    EXPECT_EQ(options.height, 1280);
    EXPECT_EQ(options.timeScale, 4);
    EXPECT_EQ(options.seed, 99u);
}

TEST(FrontEndFlags, DefaultsAndBadValues) {
    FrontEndOptions plain;
    CLI::App none;
    engine::sdl::AddFrontEndFlags(none, plain);
    EXPECT_EQ(Parse(none, {}), "");
    EXPECT_FALSE(plain.headless);
    EXPECT_EQ(plain.width, 540);
    EXPECT_EQ(plain.height, 960);
    EXPECT_FALSE(plain.seed);
    for (const char* bad : {"--window=540", "--window=0x960", "--time-scale=0", "--time-scale=fast",
                            "--time-scale=nan", "--seed=-1", "--seed", "--no-such-flag"}) {
        // A fresh app and fresh options for each word keep one failure from affecting the next.
        FrontEndOptions options;
        CLI::App app;
        engine::sdl::AddFrontEndFlags(app, options);
        const std::string error = Parse(app, {bad});
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // A refused value must leave the default in place: "0x960" may not store its width of 0.
        EXPECT_EQ(options.width, 540) << bad;
        EXPECT_FALSE(options.seed) << bad;
    }
}

}  // namespace
