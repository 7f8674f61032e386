#include "modules/levelup/DateTime.h"

namespace Tovaro::LevelUp {

DateTime DateTime::FromLocal(const platform::LocalDateTime& local) {
    return DateTime{local.year, local.month, local.day, local.hour, local.minute, local.second};
}

DateTime DateTime::Now() { return FromLocal(platform::Clock::Local()); }

int DateTime::DayOfWeek() const {
    // Days since 1970-01-01 (a Thursday) by the proleptic Gregorian calendar.
    const int64_t y = Month <= 2 ? Year - 1 : Year;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (Month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + Day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = era * 146097 + doe - 719468;
    const int64_t weekday = (days + 4) % 7;
    return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

}  // namespace Tovaro::LevelUp
