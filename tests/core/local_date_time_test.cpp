#include "core/LocalDateTime.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(LocalDateTime, PlusOneMillisecondCarriesIntoEveryUnit) {
    struct Case {
        LocalDateTime from, to;
    };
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

} // namespace
} // namespace quillory
