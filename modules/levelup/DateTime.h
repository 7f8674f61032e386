#pragma once
// A calendar date and time of day as the device shows it, for schedule windows. The day
// of the week is worked out from the date, so a hand-made value can never disagree.
#include <compare>
#include <cstdint>

#include "platform/Clock.h"

namespace Tovaro::LevelUp {

struct DateTime {
    int Year = 1970;
    int Month = 1;  // 1..12
    int Day = 1;    // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    static DateTime FromLocal(const platform::LocalDateTime& local);
    // The device's local date and time now (through the replaceable platform clock).
    static DateTime Now();

    // Sunday = 0 … Saturday = 6.
    int DayOfWeek() const;

    friend auto operator<=>(const DateTime&, const DateTime&) = default;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace Tovaro::LevelUp
