/*
 * Checks the one-line summary logFilterLine makes of a LogFilter: empty when nothing is set,
 * otherwise text, outcome and days in that order, with one day as "day" and an open range as "days
 * from" or "days up to".
 */
#include "report/LogFilterLine.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(LogFilterLine, SaysWhichFilterChoseTheRecords) {
    using O = LogFilter::Outcome;
    struct Case {
        LogFilter filter;
        std::string line;
    };
    // The braces fill text, outcome, first day and last day in that order.
    const Case cases[] = {
        {{}, ""}, // the whole log
        {{"doejo"}, R"(Filter: text "doejo")"},
        {{"", O::Failures}, "Filter: failures only"},
        {{"", O::Successes, "2024-05-01"}, "Filter: successes only, days from 2024-05-01"},
        {{"", O::All, "", "2024-05-31"}, "Filter: days up to 2024-05-31"},
        {{"", O::All, "2024-05-01", "2024-05-01"}, "Filter: day 2024-05-01"},
        {{"Müller", O::Failures, "2024-05-01", "2024-05-31"},
         R"(Filter: text "Müller", failures only, days 2024-05-01 to 2024-05-31)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logFilterLine(c.filter), c.line);
}

} // namespace
} // namespace quillory
