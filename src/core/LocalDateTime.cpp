#include "core/LocalDateTime.h"

#include <QDate>
#include <chrono>
#include <cstdio>

namespace quillory {

namespace {

int daysInMonth(int y, int m) {
    using namespace std::chrono;
    const year_month_day_last last(year(y), month_day_last(month(static_cast<unsigned>(m))));
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

} // namespace

bool LocalDateTime::isValid() const {
    return QDate::isValid(year, month, day) && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 60 && msec >= 0 && msec < 1000;
}

std::string LocalDateTime::toSqlText() const {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return buffer;
}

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

} // namespace quillory
