/*
 * Decides whether one more activation is allowed, going from the general to the particular: the
 * limit, then whether there are windows at all, then each window as a plain span of time, and last
 * the recurring comparison. The caller brings the count of earlier activations; a check changes
 * nothing and only logs.
 */
#include "modules/levelup/Schedule.h"

#include <utility>

#include "platform/Log.h"

namespace Tovaro::LevelUp {

namespace {
// Each field of a recurring window is compared on its own, ends included: a window
// whose end field is below its start field never matches on that field.
bool Within(int start, int now, int end) { return start <= now && now <= end; }
}  // namespace

Schedule::Schedule(int32_t activationLimit) : ActivationLimit(activationLimit) {}

Schedule::Schedule(DateTime startTime, DateTime endTime, Recurrence recurrence, int32_t activationLimit)
    : RequiredRecurrence(recurrence),
      TimeRanges(std::vector<DateTimeRange>{DateTimeRange(startTime, endTime)}),
      ActivationLimit(activationLimit) {}

Schedule::Schedule(std::optional<std::vector<DateTimeRange>> timeRanges, Recurrence recurrence,
                   int32_t activationLimit)
    : RequiredRecurrence(recurrence), TimeRanges(std::move(timeRanges)), ActivationLimit(activationLimit) {}

bool Schedule::Check(int32_t activationTimes) const { return Check(activationTimes, DateTime::Now()); }

bool Schedule::Check(int32_t activationTimes, const DateTime& now) const {
    using platform::Log;
    // The limit comes before the windows: with a limit of 1, a count of 1 is refused even inside a
    // window. A limit of 0 or less skips this test.
    if (ActivationLimit > 0 && activationTimes >= ActivationLimit) {
        Log::Info("Activation limit exceeded.");
        return false;
    }
    // A missing list and an empty one both mean any time.
    if (!HasRanges()) {
        if (ActivationLimit <= 0) Log::Info("There's no activation limit and no TimeRanges. APPROVED!");
        return true;
    }

    // Whole spans are tried first, ends included, so being inside one approves whatever the
    // recurrence is.
    for (const DateTimeRange& range : *TimeRanges) {
        if (range.Start <= now && now <= range.End) {
            Log::Info("We are just in one of the time spans, it can't get any better then that. APPROVED!");
            return true;
        }
    }
    if (RequiredRecurrence == Recurrence::NONE) return false;

    // Recurrence compares fields from the minute upwards and stops at the depth it needs. A daily
    // window from 10:15 to 12:45 accepts 11:30, as 30 lies in 15 to 45 and 11 in 10 to 12, but not
    // 11:50, whose minute lies outside. The dates of the window play no part for hourly and daily
    // recurrence. A failed field moves on to the next window.
    for (const DateTimeRange& range : *TimeRanges) {
        const DateTime& s = range.Start;
        const DateTime& e = range.End;
        if (!Within(s.Minute, now.Minute, e.Minute)) continue;
        Log::Info("Now is in one of the time ranges' minutes span.");
        if (RequiredRecurrence == Recurrence::EVERY_HOUR) {
            Log::Info("It's a EVERY_HOUR recurrence. APPROVED!");
            return true;
        }
        if (!Within(s.Hour, now.Hour, e.Hour)) continue;
        Log::Info("Now is in one of the time ranges' hours span.");
        if (RequiredRecurrence == Recurrence::EVERY_DAY) {
            Log::Info("It's a EVERY_DAY recurrence. APPROVED!");
            return true;
        }
        if (!Within(s.DayOfWeek(), now.DayOfWeek(), e.DayOfWeek())) continue;
        Log::Info("Now is in one of the time ranges' day-of-week span.");
        if (RequiredRecurrence == Recurrence::EVERY_WEEK) {
            Log::Info("It's a EVERY_WEEK recurrence. APPROVED!");
            return true;
        }
        if (!Within(s.Day, now.Day, e.Day)) continue;
        Log::Info("Now is in one of the time ranges' days span.");
        if (RequiredRecurrence == Recurrence::EVERY_MONTH) {
            Log::Info("It's a EVERY_MONTH recurrence. APPROVED!");
            return true;
        }
    }
    return false;
}

}  // namespace Tovaro::LevelUp
