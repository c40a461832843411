/*
 * Implements validity checks and arithmetic for LocalDateTime on std::chrono's civil calendar.
 * Validity goes through a year reduced into one 400-year cycle. plusOneMillisecond carries field
 * by field, and plusSeconds goes through a linear count of seconds since the epoch.
 */
#include "core/LocalDateTime.h"

#include <chrono>
#include <cstdio>

namespace quillory {

namespace {

// Uses year_month_day_last, so February 2024 gives 29 and February 2023 gives 28. m must be 1 to
// 12.
int daysInMonth(int y, int m) {
    using namespace std::chrono;
    const year_month_day_last last(year(y), month_day_last(month(static_cast<unsigned>(m))));
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

// The rule of QDate::isValid(y, m, d), which this replaced: any year but 0, where year -1 (1 BC)
// is a leap year like astronomical year 0. std::chrono's years only reach +-32767, but the
// Gregorian calendar repeats every 400 years, so the year is brought into one such cycle first.
bool isCalendarDate(int y, int m, int d) {
    if (y == 0 || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    const long long astronomical = y < 0 ? static_cast<long long>(y) + 1 : y;
    // The double modulo keeps negative years in 0..399; 1899 gives 299, so the test runs on 2299,
    // which is not a leap year, just as 1899 is not.
    const int inCycle = static_cast<int>((astronomical % 400 + 400) % 400);
    using namespace std::chrono;
    // ok() rejects a day past the end of its month in that year, so 2023-02-29 fails.
    return year_month_day(year(2000 + inCycle), month(static_cast<unsigned>(m)),
                          day(static_cast<unsigned>(d)))
        .ok();
}

} // namespace

bool LocalDateTime::isValid() const {
    return isCalendarDate(year, month, day) && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 60 && msec >= 0 && msec < 1000;
}

std::string LocalDateTime::toSqlText() const {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return buffer;
}

// Each field carries into the next only when it overflows; 2023-12-31 23:59:59.999 becomes
// 2024-01-01 00:00:00.000.
LocalDateTime LocalDateTime::plusOneMillisecond() const {
    LocalDateTime t = *this;
    if (++t.msec < 1000)
        return t;
    t.msec = 0;
    if (++t.second < 60)
        return t;
    t.second = 0;
    if (++t.minute < 60)
        return t;
    t.minute = 0;
    if (++t.hour < 24)
        return t;
    t.hour = 0;
    if (++t.day <= daysInMonth(t.year, t.month))
        return t;
    t.day = 1;
    if (++t.month <= 12)
        return t;
    t.month = 1;
    ++t.year;
    return t;
}

LocalDateTime LocalDateTime::plusSeconds(long long seconds) const {
    using namespace std::chrono;
    // A time of day is added to a day count, so every day is exactly 86400 seconds long. msec is
    // never touched, because t starts as a copy of this time.
    const sys_days date{year_month_day(std::chrono::year(year),
                                       std::chrono::month(static_cast<unsigned>(month)),
                                       std::chrono::day(static_cast<unsigned>(day)))};
    const sys_seconds moved =
        date + hours(hour) + minutes(minute) + std::chrono::seconds(second + seconds);
    // floor rounds toward the earlier day even for times before the epoch, so 00:00:10 moved by
    // -20 seconds gives 23:59:50 of the day before.
    const sys_days movedDate = floor<days>(moved);
    const year_month_day ymd(movedDate);
    const hh_mm_ss time(moved - movedDate);
    LocalDateTime t = *this;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(time.hours().count());
    t.minute = static_cast<int>(time.minutes().count());
    t.second = static_cast<int>(time.seconds().count());
    return t;
}

} // namespace quillory
