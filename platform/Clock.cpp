/*
 * Answers wall-clock queries from three shared atomics: a frozen instant, a shift and a fixed
 * offset. A frozen instant wins over system time and shift; UtcSeconds and Local both derive from
 * UtcMilliseconds, so they follow it too.
 */
#include "platform/Clock.h"

#include <atomic>
#include <ctime>
#include <limits>

namespace platform {
namespace {

constexpr int64_t kNone = std::numeric_limits<int64_t>::min();

// Atomic because the embedded server's threads may read the clock too.
std::atomic<int64_t> frozenMs{kNone};
std::atomic<int64_t> shiftMs{0};
std::atomic<int64_t> fixedOffsetS{kNone};

// Rounds down also for instants before 1970: -1500 / 1000 is cut to -1, then the remainder with
// unlike signs takes off 1, giving -2; -2000 has no remainder and stays -2.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t Clock::UtcMilliseconds() {
    // Loaded once, so a Reset on another thread cannot turn the tested value into kNone before it
    // is returned.
    int64_t frozen = frozenMs.load();
    if (frozen != kNone) return frozen;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + shiftMs.load();
}

int64_t Clock::UtcSeconds() { return FloorDiv(UtcMilliseconds(), 1000); }

LocalDateTime Clock::Local() { return ToLocal(UtcSeconds()); }

LocalDateTime Clock::ToLocal(int64_t utcSeconds) {
    std::tm tm{};
    int64_t offset = fixedOffsetS.load();
    int utcOffset = 0;
    if (offset != kNone) {
        // With offset 7200, instant 0 becomes 7200 and gmtime_r reads 02:00 without consulting the
        // system's zone.
        std::time_t shifted = static_cast<std::time_t>(utcSeconds + offset);
        gmtime_r(&shifted, &tm);
        utcOffset = static_cast<int>(offset);
    } else {
        std::time_t t = static_cast<std::time_t>(utcSeconds);
        localtime_r(&t, &tm);
        utcOffset = static_cast<int>(tm.tm_gmtoff);
    }
    LocalDateTime local;
    local.year = tm.tm_year + 1900;
    local.month = tm.tm_mon + 1;
    local.day = tm.tm_mday;
    local.hour = tm.tm_hour;
    local.minute = tm.tm_min;
    local.second = tm.tm_sec;
    local.weekday = tm.tm_wday;
    local.yearDay = tm.tm_yday;
    local.utcOffsetSeconds = utcOffset;
    return local;
}

void Clock::Freeze(int64_t utcMilliseconds) { frozenMs = utcMilliseconds; }

void Clock::Advance(std::chrono::milliseconds by) {
    if (frozenMs.load() != kNone) {
        frozenMs += by.count();
    } else {
        shiftMs += by.count();
    }
}

void Clock::FixUtcOffset(std::optional<std::chrono::seconds> offset) {
    fixedOffsetS = offset ? offset->count() : kNone;
}

void Clock::Reset() {
    frozenMs = kNone;
    shiftMs = 0;
    fixedOffsetS = kNone;
}

}  // namespace platform
