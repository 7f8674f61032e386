#pragma once
// Whether something may be activated once more now: an activation limit, optionally
// narrowed to time windows that hold once or recur every hour, day, week or month. Reads
// the device's local clock on every check and stores nothing itself.
#include <cstdint>
#include <optional>
#include <vector>

#include "modules/levelup/DateTime.h"

namespace Tovaro::LevelUp {

class Schedule {
public:
    enum class Recurrence { EVERY_MONTH = 0, EVERY_WEEK = 1, EVERY_DAY = 2, EVERY_HOUR = 3, NONE = 4 };

    class DateTimeRange {
    public:
        DateTimeRange(DateTime start, DateTime end) : Start(start), End(end) {}
        DateTime Start;
        DateTime End;
    };

    static Schedule AnyTimeOnce() { return Schedule(1); }
    static Schedule AnyTimeLimited(int32_t activationLimit) { return Schedule(activationLimit); }
    static Schedule AnyTimeUnLimited() { return Schedule(0); }

    // No windows; a limit of 0 or less means unlimited.
    explicit Schedule(int32_t activationLimit);
    Schedule(DateTime startTime, DateTime endTime, Recurrence recurrence, int32_t activationLimit);
    Schedule(std::optional<std::vector<DateTimeRange>> timeRanges, Recurrence recurrence, int32_t activationLimit);

    Recurrence RequiredRecurrence = Recurrence::NONE;
    std::optional<std::vector<DateTimeRange>> TimeRanges;
    int32_t ActivationLimit = 0;

    // May one more activation happen now, after activationTimes earlier ones?
    bool Check(int32_t activationTimes) const;
    bool Check(int32_t activationTimes, const DateTime& now) const;

private:
    bool HasRanges() const { return TimeRanges && !TimeRanges->empty(); }
};

}  // namespace Tovaro::LevelUp
