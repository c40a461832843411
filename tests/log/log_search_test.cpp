/*
 * Builds one small log and checks that LogSearch::matching returns the row indices that a filter
 * of text, outcome and days leaves, and that TransferLogRows::subset reads only the picked
 * records, in the order given.
 */
#include "log/LogSearch.h"
#include "support/TempFolder.h"
#include "support/TestLogs.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

using Outcome = LogFilter::Outcome;

// A small log of each kind of record, on three days.
struct SmallLog {
    // The log is made with LOGTIME so the day filters have times to compare; the last record has
    // no time, so any day bound leaves it out.
    SmallLog() {
        test::createTestLog(path, true);
        test::appendTestRecords(
            path, {
                      {"Network", "", "/lab", "SMIJO000", "Demographics Exported Successfully",
                       "2026-11-01 08:00:00"},
                      {"Network", "", "/lab", "DOEJA000", "No patient has chart DOEJA000",
                       "2026-11-02 08:00:00"},
                      {"TCP", "10.0.0.5:4000", "10.0.0.5:4000", "MSH|QRY\rQRD|1|smijo000|\r",
                       "AA M\xFC"
                       "ller found",
                       "2026-11-02 09:00:00"},
                      {"TCP", "10.0.0.5:4000", "10.0.0.5:4000", "garbage        ",
                       "Invalid HL7 Request!", "2026-11-03 10:00:00"},
                      {"Network", "", "/lab", "Get Patient List", "mwddf.add is missing", ""},
                  });
        // The log object is kept beside the rows and declared before them, so it is destroyed
        // after them and outlives every read the rows make.
        rows = TransferLogRows(*(log = std::make_unique<DbfTransferLog>(path)));
    }
    test::TempFolder dir;
    std::string path = dir.file("log.dbf");
    std::unique_ptr<DbfTransferLog> log;
    TransferLogRows rows;
};

TEST(LogSearch, FiltersByTextOutcomeAndDays) {
    SmallLog small;
    const LogSearch search(small.rows);
    struct Case {
        const char* name;
        LogFilter filter;
        std::vector<std::size_t> rows;
    };
    // Rows are indices into the five records: 1, 3 and 4 are failures, 0 and 2 successes. The text
    // filter matches request and result each on its own, so 000demographics, which spans both
    // fields of row 0, finds nothing.
    const std::vector<Case> cases = {
        {"no filter", {}, {0, 1, 2, 3, 4}},
        {"chart number, any letter case", {"SmiJo000"}, {0, 2}},
        {"response text", {"invalid hl7"}, {3}},
        {"text decoded from Windows-1252", {"M\xC3\xBCller"}, {2}},
        {"not across request and result", {"000demographics"}, {}},
        {"failures", {"", Outcome::Failures}, {1, 3, 4}},
        {"successes", {"", Outcome::Successes}, {0, 2}},
        {"one day", {"", Outcome::All, "2026-11-02", "2026-11-02"}, {1, 2}},
        {"from a day on", {"", Outcome::All, "2026-11-02", ""}, {1, 2, 3}},
        {"up to a day", {"", Outcome::All, "", "2026-11-01"}, {0}},
        {"all at once", {"smijo", Outcome::Successes, "2026-11-02", ""}, {2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search.matching(c.filter), c.rows) << c.name;
}

// The rows a filter leaves are what the grid and the report read.
TEST(LogSearch, ASubsetReadsThePickedRecords) {
    SmallLog small;
    // Indices 3 then 1 come back in that order, so row 0 of the subset is record 3.
    TransferLogRows picked = small.rows.subset({3, 1});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked.at(0).result, "Invalid HL7 Request!");
    EXPECT_EQ(picked.at(1).request, "DOEJA000");
}

} // namespace
} // namespace quillory
