// Schedules: activation limits, absolute windows and recurring windows on the local clock.
#include <optional>
#include <vector>

#include "modules/levelup/Schedule.h"
#include "modules/levelup/ProgressFixture.h"

using namespace Tovaro::LevelUp;
using R = Schedule::Recurrence;

namespace {
// Each check's log is compared whole against these lines, so they must match what Schedule writes
// character for character, punctuation included.
const std::string kUnlimited = "There's no activation limit and no TimeRanges. APPROVED!";
const std::string kSpan = "We are just in one of the time spans, it can't get any better then that. APPROVED!";
const std::string kLimit = "Activation limit exceeded.";
const std::string kMinutes = "Now is in one of the time ranges' minutes span.";
const std::string kHours = "Now is in one of the time ranges' hours span.";
const std::string kWeekDays = "Now is in one of the time ranges' day-of-week span.";
const std::string kDays = "Now is in one of the time ranges' days span.";

// 2 June 2025 is a Monday.
Schedule Window(DateTime from, DateTime to, R recurrence, int limit = 0) { return Schedule(from, to, recurrence, limit); }

// One row of the table: a schedule, the state it is asked in, and both halves of the answer, the
// verdict and the lines that explain it.
struct Case {
    const char* what;
    Schedule schedule;
    // How often the schedule has been used so far is handed to Check by the caller, so a row can
    // start at any count without activating anything first.
    int activations;
    DateTime now;
    bool allowed;
    // The complete expected log, in order. An empty list is an expectation too: the check must
    // then write nothing. In a refused recurring row it shows how far the check got before it
    // stopped.
    std::vector<std::string> log;
};
}  // namespace

class ScheduleTest : public ProgressTest {};

TEST_F(ScheduleTest, AnswersAndExplainsEachCheck) {
    // The 1 June window is a Sunday from 10:00 to 12:00, so as a recurring window it covers hours
    // 10..12 but only minute 0. The Monday to Friday window covers minutes 0..30, hours 10..12,
    // weekdays 1..5 and days 2..6.
    const DateTime june1_10{2025, 6, 1, 10, 0, 0}, june1_12{2025, 6, 1, 12, 0, 0};
    const DateTime monday{2025, 6, 2, 10, 0, 0}, friday{2025, 6, 6, 12, 30, 0};
    // Recurring windows are matched field by field, not as one stretch of time: minutes, then
    // hours, weekday and day of month, as far as the recurrence goes. Daily 10:00-12:30 at 13:15
    // passes minutes (15 in 0..30), logs that, then stops at hour 13. Saturday 5 July has a day
    // inside 2..6 but weekday 6 outside 1..5, so it ends after the hours line and the days line
    // never appears.
    const std::vector<Case> cases = {
        {"once, never used", Schedule::AnyTimeOnce(), 0, {2025, 6, 1, 9, 0, 0}, true, {}},
        {"once, used", Schedule::AnyTimeOnce(), 1, {2025, 6, 1, 9, 0, 0}, false, {kLimit}},
        {"limited, below", Schedule::AnyTimeLimited(3), 2, {2025, 6, 1, 9, 0, 0}, true, {}},
        {"unlimited", Schedule::AnyTimeUnLimited(), 1000, {2025, 6, 1, 9, 0, 0}, true, {kUnlimited}},
        {"negative limit is unlimited", Schedule(-1), 5, {2025, 6, 1, 9, 0, 0}, true, {kUnlimited}},
        {"empty window list is no window", Schedule(std::vector<Schedule::DateTimeRange>{}, R::NONE, 0), 0,
         {2025, 6, 1, 9, 0, 0}, true, {kUnlimited}},
        {"inside a span", Window(june1_10, june1_12, R::NONE), 0, {2025, 6, 1, 11, 0, 0}, true, {kSpan}},
        {"span ends are included", Window(june1_10, june1_12, R::NONE), 0, june1_12, true, {kSpan}},
        {"a day later, no recurrence", Window(june1_10, june1_12, R::NONE), 0, {2025, 6, 2, 11, 0, 0}, false, {}},
        {"limit before windows", Window(june1_10, june1_12, R::NONE, 2), 2, {2025, 6, 1, 11, 0, 0}, false, {kLimit}},
        {"daily, minute 0 only", Window(june1_10, june1_12, R::EVERY_DAY), 0, {2025, 6, 2, 11, 0, 0}, true,
         {kMinutes, kHours, "It's a EVERY_DAY recurrence. APPROVED!"}},
        {"daily, minute 30 is outside 0..0", Window(june1_10, june1_12, R::EVERY_DAY), 0, {2025, 6, 2, 11, 30, 0},
         false, {}},
        {"daily 10:00-12:30 at 11:15", Window({2025, 6, 1, 10, 0, 0}, {2025, 6, 1, 12, 30, 0}, R::EVERY_DAY), 0,
         {2025, 9, 20, 11, 15, 0}, true, {kMinutes, kHours, "It's a EVERY_DAY recurrence. APPROVED!"}},
        {"daily, hour outside", Window({2025, 6, 1, 10, 0, 0}, {2025, 6, 1, 12, 30, 0}, R::EVERY_DAY), 0,
         {2025, 9, 20, 13, 15, 0}, false, {kMinutes}},
        {"hourly, minutes 20..40 at 15:30", Window({2025, 6, 1, 10, 20, 0}, {2025, 6, 1, 10, 40, 0}, R::EVERY_HOUR),
         0, {2025, 7, 3, 15, 30, 0}, true, {kMinutes, "It's a EVERY_HOUR recurrence. APPROVED!"}},
        {"hourly, minutes 50..10 never match", Window({2025, 6, 1, 10, 50, 0}, {2025, 6, 1, 11, 10, 0}, R::EVERY_HOUR),
         0, {2025, 7, 3, 15, 55, 0}, false, {}},
        {"weekly Monday-Friday on a Wednesday", Window(monday, friday, R::EVERY_WEEK), 0, {2025, 6, 11, 11, 15, 0},
         true, {kMinutes, kHours, kWeekDays, "It's a EVERY_WEEK recurrence. APPROVED!"}},
        {"weekly Monday-Friday on a Saturday", Window(monday, friday, R::EVERY_WEEK), 0, {2025, 6, 14, 11, 15, 0},
         false, {kMinutes, kHours}},
        {"monthly, days 2..6 on Wednesday 2 July", Window(monday, friday, R::EVERY_MONTH), 0, {2025, 7, 2, 11, 15, 0},
         true, {kMinutes, kHours, kWeekDays, kDays, "It's a EVERY_MONTH recurrence. APPROVED!"}},
        {"monthly also needs the weekday: Saturday 5 July", Window(monday, friday, R::EVERY_MONTH), 0,
         {2025, 7, 5, 11, 15, 0}, false, {kMinutes, kHours}},
        {"second window matches", Schedule(std::vector<Schedule::DateTimeRange>{{june1_10, june1_12}, {monday, friday}},
                                           R::NONE, 1),
         0, {2025, 6, 4, 8, 0, 0}, true, {kSpan}},
    };
    for (const Case& c : cases) {
        SetNow(c.now);
        // Throws away anything logged up to here, so that the comparison after the check sees the
        // lines of this row alone.
        TakeLines();
        // The rows share one assertion, so the row's description is what identifies a failure.
        EXPECT_EQ(c.schedule.Check(c.activations), c.allowed) << c.what;
        EXPECT_EQ(TakeLines(), c.log) << c.what;
    }
}

TEST_F(ScheduleTest, FollowsTheDeviceClockAsItMoves) {
    // Minutes 0..59 take in every minute, which leaves the hours 12..13 to decide. At 11:59 the
    // hour is 11 and the check fails, one minute later it is 12:00 and passes, and two hours after
    // that 14:00 is outside again.
    const Schedule lunch({2025, 6, 1, 12, 0, 0}, {2025, 6, 1, 13, 59, 0}, R::EVERY_DAY, 0);
    SetNow({2025, 6, 3, 11, 59, 0});
    EXPECT_FALSE(lunch.Check(0));
    // Only the clock moves here; the schedule object stays the same, so its answer must come from
    // the time at each call and not from a value kept since construction.
    platform::Clock::Advance(std::chrono::minutes(1));
    EXPECT_TRUE(lunch.Check(0));
    platform::Clock::Advance(std::chrono::hours(2));
    EXPECT_FALSE(lunch.Check(0));
}

TEST(DateTimeTest, DayOfWeekComesFromTheDate) {
    // Weekdays count from Sunday as 0 to Saturday as 6, the numbering that the weekday ranges of
    // the schedules above rely on.
    EXPECT_EQ((DateTime{2025, 6, 1}).DayOfWeek(), 0);   // Sunday
    EXPECT_EQ((DateTime{2025, 6, 7}).DayOfWeek(), 6);   // Saturday
    EXPECT_EQ((DateTime{2024, 2, 29}).DayOfWeek(), 4);  // Thursday, leap day
    EXPECT_EQ((DateTime{1970, 1, 1}).DayOfWeek(), 4);
    // The day before the 1970 epoch: a count of days from that date is negative here, and the
    // weekday must still step back from 4 to 3.
    EXPECT_EQ((DateTime{1969, 12, 31}).DayOfWeek(), 3);
}
