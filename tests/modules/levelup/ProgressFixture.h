#pragma once
// Test fixture for progression: the economy fixture (own profile, empty registries,
// captured log lines) plus a frozen local clock at a chosen date and an engine on a
// manual clock, so schedules and level times move only when a test moves them.
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "modules/levelup/DateTime.h"
#include "modules/store/EconomyFixture.h"
#include "platform/Clock.h"

class ProgressTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        platform::Clock::FixUtcOffset(std::chrono::seconds(0));
        SetNow({2025, 6, 1, 9, 0, 0});
    }

    void TearDown() override {
        platform::Clock::Reset();
        EconomyTest::TearDown();
    }

    // Local time (fixed at UTC+0 here) becomes exactly this moment.
    static void SetNow(const Tovaro::LevelUp::DateTime& at) {
        std::tm tm{};
        tm.tm_year = at.Year - 1900;
        tm.tm_mon = at.Month - 1;
        tm.tm_mday = at.Day;
        tm.tm_hour = at.Hour;
        tm.tm_min = at.Minute;
        tm.tm_sec = at.Second;
        platform::Clock::Freeze(static_cast<int64_t>(timegm(&tm)) * 1000);
    }

    // Lines logged since the last call.
    std::vector<std::string> TakeLines() { return std::exchange(lines, {}); }

};
