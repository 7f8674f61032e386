#include "modules/levelup/DateTime.h"

#include <chrono>

namespace Tovaro::LevelUp {

DateTime DateTime::FromLocal(const platform::LocalDateTime& local) {
    return DateTime{local.year, local.month, local.day, local.hour, local.minute, local.second};
}

DateTime DateTime::Now() { return FromLocal(platform::Clock::Local()); }

int DateTime::DayOfWeek() const {
    using namespace std::chrono;
    // A day past the month's end counts on into the next month, as the calendar does.
    const year_month_day date{year{Year}, month{static_cast<unsigned>(Month)}, day{static_cast<unsigned>(Day)}};
    return static_cast<int>(weekday{sys_days{date}}.c_encoding());
}

}  // namespace Tovaro::LevelUp
