#include "report/BandPaginator.h"
#include "report/LogReport.h"

#include <gtest/gtest.h>

namespace quillory {

void PrintTo(const BandPaginator::Piece& p, std::ostream* out) {
    *out << "{page " << p.page << ", top " << p.top << ", lines " << p.firstLine << "+"
         << p.lineCount << "}";
}

namespace {

TEST(BandPaginator, BandsMoveWholeToTheNextPageUnlessTallerThanAPage) {
    // Room from 10 to 110; 10 per line; a band is at least 25 high between paddings of 1.
    BandPaginator pages({10, 110, 1, 10, 25});
    using P = BandPaginator::Piece;
    struct Case {
        int lines;
        std::vector<P> pieces;
    };
    const Case cases[] = {
        {1, {P{0, 10, 0, 1}}}, // 27 high: the minimum
        {1, {P{0, 37, 0, 1}}},
        {0, {P{0, 64, 0, 0}}}, // an empty record still has its band
        {1, {P{1, 10, 0, 1}}}, // would end at 118: the next page
        {5, {P{1, 37, 0, 5}}}, // 52 high, ends at 89
        {5, {P{2, 10, 0, 5}}},
        // 202 high, more than a page: 4 lines where the band before ends, then 9 and 7.
        {20, {P{2, 62, 0, 4}, P{3, 10, 4, 9}, P{4, 10, 13, 7}}},
        {1, {P{4, 82, 0, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pages.place(c.lines), c.pieces) << c.lines << " lines";
    EXPECT_EQ(pages.pageCount(), 5u);
    EXPECT_EQ(BandPaginator({10, 110, 1, 10, 25}).pageCount(), 1u); // an empty report
}

TEST(LogReport, DateAndTimeAreShownOnATwelveHourClock) {
    struct Case {
        LocalDateTime time;
        const char* text;
    };
    const Case cases[] = {
        {{2024, 5, 1, 0, 5, 9, 0}, "05/01/24 12:05 AM"},
        {{2024, 5, 1, 9, 30, 0, 0}, "05/01/24 09:30 AM"},
        {{2024, 12, 31, 12, 0, 0, 0}, "12/31/24 12:00 PM"},
        {{2000, 1, 2, 13, 7, 0, 0}, "01/02/00 01:07 PM"},
        {{2011, 10, 18, 23, 59, 59, 999}, "10/18/11 11:59 PM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportDateText(c.time), c.text);
}

} // namespace
} // namespace quillory
