#pragma once
// Wall-clock time of the device: UTC now and the local date and time (for schedules).
// Tests freeze or shift the clock and fix the time zone, so timers and schedules can be
// driven without waiting. (Frame time comes from the engine's clock, not from here.)
#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

struct LocalDateTime {
    int year = 1970;
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 = Sunday
    int yearDay = 0;  // 0..365
    int utcOffsetSeconds = 0;
};

class Clock {
public:
    static int64_t UtcSeconds();       // whole seconds since 1970-01-01 UTC, fraction dropped
    static int64_t UtcMilliseconds();
    static LocalDateTime Local();
    static LocalDateTime ToLocal(int64_t utcSeconds);

    // Freezes the clock at this instant (it then moves only by Advance).
    static void Freeze(int64_t utcMilliseconds);
    // Moves a frozen clock on, or shifts a running one.
    static void Advance(std::chrono::milliseconds by);
    // Local time as at this fixed offset from UTC instead of the system's zone.
    static void FixUtcOffset(std::optional<std::chrono::seconds> offset);
    // Back to the real clock and zone.
    static void Reset();
};

}  // namespace platform
