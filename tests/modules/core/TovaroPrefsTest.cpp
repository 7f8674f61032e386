/*
 * Checks the preference facade, its replaceable backend and the small utility functions. Calls on
 * TovaroPrefs go to whichever backend is active: by default the one that writes to the device
 * store, which the tests read directly through Store() to see what really arrived. A backend
 * chosen with Activate lasts as long as the engine run around it. The time stamp test freezes the
 * platform clock and has to reset it afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/Engine.h"
#include "modules/TempProfile.h"
#include "modules/core/TovaroLocalPrefs.h"
#include "modules/core/TovaroPrefs.h"
#include "modules/core/Utility.h"
#include "platform/Clock.h"

using Tovaro::TovaroPrefs;

namespace {

class LocalPrefsTest : public TempProfile {};

TEST_F(LocalPrefsTest, NeverWrittenKeysReadAsDefaultsAndStayAbsent) {
    EXPECT_EQ(TovaroPrefs::GetInt("k"), 0);
    EXPECT_EQ(TovaroPrefs::GetFloat("k"), 0.0f);
    EXPECT_EQ(TovaroPrefs::GetString("k"), "");
    EXPECT_FALSE(TovaroPrefs::GetBool("k"));
    // Reading a missing key must not write the default back, or later HasKey checks could not tell
    // an unset value from a stored zero.
    EXPECT_FALSE(Store().HasKey("k"));
}

TEST_F(LocalPrefsTest, ValuesReachTheDeviceStoreAndSurviveARestart) {
    TovaroPrefs::SetInt("i", -7);
    TovaroPrefs::SetFloat("f", 2.5f);
    // Non-ASCII text shows that the bytes of a string come back unchanged after the restart.
    TovaroPrefs::SetString("s", "قلعة");
    Restart();
    EXPECT_EQ(Store().GetInt("i"), -7);
    EXPECT_EQ(TovaroPrefs::GetFloat("f"), 2.5f);
    EXPECT_EQ(TovaroPrefs::GetString("s"), "قلعة");
}

TEST_F(LocalPrefsTest, BoolsAreStoredAsIntsAndAnyNonZeroIntReadsTrue) {
    TovaroPrefs::SetBool("off", false);
    // False is written as an explicit 0, not by leaving the key out, so it stays distinct from a
    // key that was never set.
    EXPECT_TRUE(Store().HasKey("off"));
    EXPECT_EQ(TovaroPrefs::GetInt("off"), 0);
    EXPECT_FALSE(TovaroPrefs::GetBool("off"));

    TovaroPrefs::SetBool("on", true);
    EXPECT_EQ(Store().GetInt("on"), 1);

    for (int32_t stored : {5, -1, 1}) {
        TovaroPrefs::SetInt("n", stored);
        EXPECT_TRUE(TovaroPrefs::GetBool("n")) << stored;
    }
}

// A backend that keeps values in memory, to show that the facade forwards to whatever
// backend is installed.
class MemoryPrefs : public TovaroPrefs {
protected:
    // The map's operator[] inserts a zero for a missing key, so an unwritten key reads as 0.
    int32_t _GetInt(std::string_view key) override { return ints[std::string(key)]; }
    void _SetInt(std::string_view key, int32_t v) override { ints[std::string(key)] = v; }
    float _GetFloat(std::string_view) override { return 0; }
    void _SetFloat(std::string_view, float) override {}
    bool _GetBool(std::string_view key) override { return ints[std::string(key)] == 42; }
    // True is kept as 42, unlike the 1 of the device backend, so a test can tell from the number
    // which backend took the write.
    void _SetBool(std::string_view key, bool v) override { ints[std::string(key)] = v ? 42 : 0; }
    std::string _GetString(std::string_view) override { return "memory"; }
    void _SetString(std::string_view, std::string_view) override {}
    std::map<std::string, int32_t> ints;
};

TEST_F(LocalPrefsTest, ActivateReplacesTheBackendForTheRun) {
    {
        engine::Engine run;  // the backend chosen belongs to the run
        TovaroPrefs::Activate<MemoryPrefs>();
        TovaroPrefs::SetBool("b", true);
        EXPECT_EQ(TovaroPrefs::GetInt("b"), 42);
        EXPECT_EQ(TovaroPrefs::GetString("anything"), "memory");
        EXPECT_FALSE(Store().HasKey("b"));
        TovaroPrefs::Activate<Tovaro::TovaroLocalPrefs>();
        // The 42 went into the memory backend's map, so the device store knows nothing of b and
        // gives the default.
        EXPECT_EQ(TovaroPrefs::GetInt("b"), 0);
        // The memory backend is left active on purpose: the return to the device store below must
        // come from the run ending.
        TovaroPrefs::Activate<MemoryPrefs>();
    }
    // The next run starts on the device store again.
    TovaroPrefs::SetBool("b", true);
    EXPECT_EQ(TovaroPrefs::GetInt("b"), 1);
    EXPECT_TRUE(Store().HasKey("b"));
}

TEST(UtilityTest, TimeStampDropsTheFractionOfASecond) {
    // Starts at 900 ms into the second. Adding 99 ms gives 999 and the same stamp; 1 ms more
    // reaches the next full second.
    platform::Clock::Freeze(1'700'000'001'900);
    EXPECT_EQ(Tovaro::Utility::GetTimeStamp(), 1'700'000'001);
    platform::Clock::Advance(std::chrono::milliseconds(99));
    EXPECT_EQ(Tovaro::Utility::GetTimeStamp(), 1'700'000'001);
    platform::Clock::Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(Tovaro::Utility::GetTimeStamp(), 1'700'000'002);
    // The frozen clock is static state, so it is released before other tests read the time.
    platform::Clock::Reset();
}

TEST(UtilityTest, LoginValues) {
    EXPECT_EQ(Tovaro::Utility::GetOSName(), "android");
    EXPECT_EQ(Tovaro::Utility::GetCurrentLanguageCode(), "en");
    EXPECT_EQ(Tovaro::Utility::CurrentGroup, 2);
}

}  // namespace
