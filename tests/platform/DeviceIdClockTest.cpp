/*
 * Checks the device id kept in a profile directory and the clock behind UTC and local time. The id
 * tests work on real files in temporary directories: they read the stored file back, switch the
 * active profile and damage the file, to show that the id belongs to the directory and not to the
 * preferences. The clock tests drive a static clock by freezing it, shifting it and fixing its
 * zone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Clock.h"
#include "platform/DeviceId.h"
#include "platform/PrefsStore.h"
#include "platform/Profile.h"
#include "support/TempDir.h"

namespace {

using platform::Clock;
using platform::DeviceId;

// Binary mode keeps the bytes as they are on disk, so the newline after the id can be compared; a
// file that can't be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DeviceIdTest, StableAcrossRunsAndPrefsDeletion) {
    testutil::TempDir dir;
    auto profile = dir.Path() / "profile";
    platform::Profile::UseDir(profile);
    platform::PrefsStore::CloseDevice();

    std::string id = DeviceId::Get();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(ReadFile(profile / "device-id"), id + "\n");

    // The player clears everything: the store and its file.
    platform::PrefsStore::Device().SetInt("gold", 5);
    platform::PrefsStore::Device().DeleteAll();
    platform::PrefsStore::CloseDevice();
    std::filesystem::remove(profile / "prefs.sqlite");
    EXPECT_EQ(DeviceId::LoadOrCreate(profile / "device-id"), id);  // as a new run reads it

    // Another profile is another player.
    platform::Profile::UseDir(dir.Path() / "other");
    EXPECT_NE(DeviceId::Get(), id);
    platform::Profile::UseDir(profile);
    // Back in the first directory the first id must return, so Get follows the current profile and
    // not its last answer.
    EXPECT_EQ(DeviceId::Get(), id);
}

// A file without a valid id, and a directory in its place (before, the directory made
// the read throw and the game aborted): kept aside, a new id made and kept.
TEST(DeviceIdTest, DamagedFileIsKeptAsideAndReplaced) {
    for (const bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "a directory" : "not an id");
        testutil::TempDir dir;
        auto file = dir.Path() / "device-id";
        // The child shows below that the directory was set aside with its contents.
        if (directory) std::filesystem::create_directories(file / "inside");
        else std::ofstream(file) << "not-an-id";
        std::string id = DeviceId::LoadOrCreate(file);
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(DeviceId::LoadOrCreate(file), id);
        int aside = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
            if (e.path().filename().string().starts_with("device-id.corrupt-")) {
                ++aside;
                if (directory) EXPECT_TRUE(std::filesystem::exists(e.path() / "inside"));
                else EXPECT_EQ(ReadFile(e.path()), "not-an-id");
            }
        }
        // Exactly one: the second LoadOrCreate found a valid id and set nothing aside.
        EXPECT_EQ(aside, 1);
    }
}

class ClockTest : public ::testing::Test {
protected:
    // The clock's state is static and outlives a test, so a freeze or fixed zone left behind would
    // reach the next one.
    void TearDown() override { Clock::Reset(); }
};

TEST_F(ClockTest, FrozenClockMovesOnlyWhenAdvanced) {
    Clock::Freeze(1'700'000'001'900);  // 1.9 s past a whole second
    // Cut down, not rounded: 1,900 ms past 1,700,000,000 s still counts as second 1,700,000,001.
    EXPECT_EQ(Clock::UtcSeconds(), 1'700'000'001);
    EXPECT_EQ(Clock::UtcMilliseconds(), 1'700'000'001'900);
    Clock::Advance(std::chrono::hours(24));
    EXPECT_EQ(Clock::UtcSeconds(), 1'700'000'001 + 86'400);

    Clock::Reset();
    Clock::Advance(std::chrono::hours(1));  // a running clock is shifted instead
    auto systemMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // The shifted reading is taken between two system readings, so the bounds hold however long
    // the calls take and need no tolerance.
    int64_t before = systemMs();
    int64_t shifted = Clock::UtcMilliseconds();
    int64_t after = systemMs();
    EXPECT_GE(shifted, before + 3'600'000);
    EXPECT_LE(shifted, after + 3'600'000);
}

TEST_F(ClockTest, LocalTimeFollowsTheFixedZone) {
    Clock::FixUtcOffset(std::chrono::hours(3));
    // 2024-02-29 22:30:00 UTC is 01:30 on Friday 1 March at UTC+3.
    platform::LocalDateTime t = Clock::ToLocal(1'709'245'800);
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.weekday, 5);
    // Counted from zero: January's 31 days and the leap February's 29 come before 1 March.
    EXPECT_EQ(t.yearDay, 60);
    EXPECT_EQ(t.utcOffsetSeconds, 3 * 3600);

    Clock::Freeze(1'709'245'800'000);
    EXPECT_EQ(Clock::Local().day, 1);
    Clock::FixUtcOffset(std::chrono::hours(-5));
    // At UTC-5 the same frozen instant is 17:30 on 29 February.
    EXPECT_EQ(Clock::Local().day, 29);
}

}  // namespace
