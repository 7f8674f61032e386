/*
 * Checks that CommandLine::Parse fills the options from the flags it knows and leaves the other
 * words, in order, in rest. The caller then takes its own flags and values out of rest, and an
 * empty rest shows that no word was left over. Bad input is reported through ok() and error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdl/CommandLine.h"

namespace {

using engine::CommandLine;

TEST(CommandLine, ReadsOurFlagsAndLeavesTheRestInOrder) {
    const std::vector<std::string> args{"--profile", "p2", "--headless", "--window", "720x1280", "--ads",
                                        "--time-scale=4", "--seed", "99", "--automation", "--backend=http://x"};
    CommandLine cl = CommandLine::Parse(args);
    ASSERT_TRUE(cl.ok()) << cl.error;
    EXPECT_TRUE(cl.options.headless);
    EXPECT_TRUE(cl.options.automation);
    EXPECT_EQ(cl.options.width, 720);
    EXPECT_EQ(cl.options.height, 1280);
    EXPECT_EQ(cl.options.timeScale, 4);
    EXPECT_EQ(cl.options.seed, 99u);
    EXPECT_EQ(cl.rest, (std::vector<std::string>{"--profile", "p2", "--ads", "--backend=http://x"}));
    // A value is found both as the next word and after an equals sign, and taking it removes the
    // words it came from.
    EXPECT_EQ(cl.TakeValue("--profile"), "p2");
    EXPECT_EQ(cl.TakeValue("--backend"), "http://x");
    EXPECT_TRUE(cl.TakeFlag("--ads"));
    EXPECT_TRUE(cl.rest.empty());
}

TEST(CommandLine, DefaultsAndBadValues) {
    CommandLine plain = CommandLine::Parse(std::vector<std::string>{});
    EXPECT_FALSE(plain.options.headless);
    EXPECT_EQ(plain.options.width, 540);
    EXPECT_EQ(plain.options.height, 960);
    // No seed given is an empty optional, distinct from a seed of 0.
    EXPECT_FALSE(plain.options.seed);
    for (const char* bad : {"--window=540", "--window=0x960", "--time-scale=0", "--time-scale=fast", "--seed=-1",
                            "--seed"}) {
        CommandLine cl = CommandLine::Parse(std::vector<std::string>{bad});
        EXPECT_FALSE(cl.ok()) << bad;
    }
}

}  // namespace
