/*
 * Tests LocalDateTime, a date and time held as year, month, day, hour, minute, second and
 * millisecond. It covers stepping by one millisecond or by whole seconds, with carries and borrows
 * across every unit, under the Gregorian leap rules. It also covers field-by-field ordering and
 * validity checks. The tables list only boundary times, each row chosen to force exactly one more
 * carry than the row before it.
 */
#include "core/LocalDateTime.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(LocalDateTime, PlusOneMillisecondCarriesIntoEveryUnit) {
    struct Case {
        LocalDateTime from, to;
    };
    // Each row carries one unit further: 999 ms wraps to 0 and bumps the second, then the minute,
    // hour, day, month and year. 1900 has no leap day because it divides by 100 but not by 400,
    // while 2000 divides by 400.
    const Case cases[] = {
        {{2011, 10, 18, 15, 30, 45, 123}, {2011, 10, 18, 15, 30, 45, 124}},
        {{2011, 10, 18, 15, 30, 45, 999}, {2011, 10, 18, 15, 30, 46, 0}},
        {{2011, 10, 18, 15, 30, 59, 999}, {2011, 10, 18, 15, 31, 0, 0}},
        {{2011, 10, 18, 15, 59, 59, 999}, {2011, 10, 18, 16, 0, 0, 0}},
        {{2011, 10, 18, 23, 59, 59, 999}, {2011, 10, 19, 0, 0, 0, 0}},
        {{2011, 10, 31, 23, 59, 59, 999}, {2011, 11, 1, 0, 0, 0, 0}},
        {{2011, 11, 30, 23, 59, 59, 999}, {2011, 12, 1, 0, 0, 0, 0}},
        {{2011, 12, 31, 23, 59, 59, 999}, {2012, 1, 1, 0, 0, 0, 0}},
        {{2011, 2, 28, 23, 59, 59, 999}, {2011, 3, 1, 0, 0, 0, 0}},
        {{2012, 2, 28, 23, 59, 59, 999}, {2012, 2, 29, 0, 0, 0, 0}}, // leap year
        {{2012, 2, 29, 23, 59, 59, 999}, {2012, 3, 1, 0, 0, 0, 0}},
        {{1900, 2, 28, 23, 59, 59, 999}, {1900, 3, 1, 0, 0, 0, 0}},  // no leap day in 1900
        {{2000, 2, 28, 23, 59, 59, 999}, {2000, 2, 29, 0, 0, 0, 0}}, // but in 2000
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from.plusOneMillisecond(), c.to) << c.from.toSqlText() << "." << c.from.msec;
        EXPECT_LT(c.from, c.to); // the order of times stays the order of the fields
    }
}

TEST(LocalDateTime, PlusSecondsMovesAcrossDaysMonthsAndYears) {
    struct Case {
        LocalDateTime from;
        long long seconds;
        LocalDateTime to;
    };
    // Negative seconds borrow backwards: 2012-03-01 00:00:00 minus 1 lands on the leap day 29
    // February, and the 5 ms stay as they were, as milliseconds do in every row.
    const Case cases[] = {
        {{2011, 10, 18, 15, 30, 45, 123}, -3600, {2011, 10, 18, 14, 30, 45, 123}},
        {{2011, 10, 18, 0, 30, 0, 0}, -3600, {2011, 10, 17, 23, 30, 0, 0}},
        {{2012, 3, 1, 0, 0, 0, 5}, -1, {2012, 2, 29, 23, 59, 59, 5}},
        {{2012, 1, 1, 0, 0, 0, 0}, -3600, {2011, 12, 31, 23, 0, 0, 0}},
        {{2011, 12, 31, 23, 59, 59, 0}, 2, {2012, 1, 1, 0, 0, 1, 0}},
        {{1899, 12, 30, 1, 0, 0, 0}, -3600, {1899, 12, 30, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.plusSeconds(c.seconds), c.to) << c.from.toSqlText() << " " << c.seconds;
}

// The rule QDate::isValid had: no year 0, and 1 BC (year -1) has a leap day.
TEST(LocalDateTime, IsValidKnowsTheGregorianCalendar) {
    struct Case {
        int year, month, day;
        bool valid;
    };
    // 40000 divides by 400 and is a leap year, while 40100 divides by 100 only; month and day
    // values far past their ranges must be rejected too.
    const Case cases[] = {
        {2011, 10, 18, true},  {2011, 2, 29, false}, {2012, 2, 29, true},   {1900, 2, 29, false},
        {2000, 2, 29, true},   {2011, 4, 31, false}, {2011, 12, 31, true},  {2011, 13, 1, false},
        {2011, 0, 1, false},   {2011, 1, 0, false},  {2011, 1, 32, false},  {1899, 12, 30, true},
        {0, 1, 1, false},      {-1, 2, 29, true},    {-2, 2, 29, false},    {-5, 2, 29, true},
        {9999, 12, 31, true},  {40000, 2, 29, true}, {40100, 2, 29, false}, {2011, -1, 1, false},
        {2011, 1, 257, false}, {2011, 257, 1, false}};
    for (const Case& c : cases) {
        const LocalDateTime t{c.year, c.month, c.day};
        EXPECT_EQ(t.isValid(), c.valid) << c.year << "-" << c.month << "-" << c.day;
    }
    // The time fields are checked as well: hour 24 and 1000 ms are invalid, and 23:59:59.999 is
    // the last valid moment of a day.
    EXPECT_FALSE((LocalDateTime{2011, 10, 18, 24, 0, 0, 0}.isValid()));
    EXPECT_FALSE((LocalDateTime{2011, 10, 18, 0, 0, 0, 1000}.isValid()));
    EXPECT_TRUE((LocalDateTime{2011, 10, 18, 23, 59, 59, 999}.isValid()));
}

} // namespace
} // namespace quillory
