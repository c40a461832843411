/*
 * Checks that TransferLogRows lists a log's records when it is made and reads each one only when
 * asked for. It skips records flagged deleted, shows damaged ones with a fault text, and tells
 * whether the log has LOGTIME. The fixture's setFlag edits the file's bytes directly, as another
 * program or damage would.
 */
#include "core/Endian.h"
#include "log/DbfTransferLog.h"
#include "log/TransferLogRows.h"
#include "support/TempFolder.h"
#include "support/TestLogs.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillory {
namespace {

using Entry = DbfTransferLog::Entry;

class TransferLogRowsTest : public ::testing::Test {
protected:
    std::string path() const { return dir.file("log.dbf"); }

    // Writes flag as the first byte of record number (another program's DELETE, or damage).
    void setFlag(std::uint32_t number, char flag) {
        std::ifstream in(path(), std::ios::binary);
        char header[12];
        in.read(header, sizeof header);
        // A dBASE header keeps its own length at byte 8 and each record's length at byte 10, both
        // as 16-bit little-endian numbers.
        const unsigned headerLength = readLe16(header + 8);
        const unsigned recordLength = readLe16(header + 10);
        std::fstream file(path(), std::ios::binary | std::ios::in | std::ios::out);
        // Record numbers count from 0, so number 3 starts at headerLength + 3 * recordLength, at
        // the deletion flag byte.
        file.seekp(headerLength + std::streamoff(number) * recordLength);
        file.put(flag);
    }

    test::TempFolder dir;
};

TEST_F(TransferLogRowsTest, ListsTheRecordsWhenMadeAndReadsEachWhenAskedFor) {
    test::createTestLog(path());
    std::vector<Entry> written;
    for (int i = 0; i < 5; ++i)
        written.push_back({"TCP", "10.0.0." + std::to_string(i) + ":4000", "same",
                           test::hl7Request(3, "R" + std::to_string(i)), "AA", ""});
    test::appendTestRecords(path(), written);
    setFlag(1, '*'); // deleted by another program: not shown
    setFlag(3, 'X'); // damaged: shown, with the fault as its result

    DbfTransferLog log(path());
    TransferLogRows rows(log);
    // This record is appended after the rows were listed, so it is not among them: the 5 records
    // less the deleted one leave 4 rows.
    log.appendLogRecord("TCP", "late", "late", "late", "late"); // shows the next time
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows.hasLogTime());
    struct Shown {
        std::size_t row, record;
    };
    // Row 0 shows record 0, row 1 record 2 and row 3 record 4. The rows are read out of order and
    // row 0 twice, since each is read from the file when asked for.
    for (const Shown s : {Shown{3, 4}, Shown{0, 0}, Shown{1, 2}, Shown{0, 0}}) { // any order
        const Entry& e = rows.at(s.row);
        EXPECT_EQ(e.receivePort, written[s.record].receivePort);
        EXPECT_EQ(e.request, written[s.record].request);
        EXPECT_EQ(e.result, written[s.record].result);
        EXPECT_EQ(e.logTime, "");
    }
    EXPECT_NE(rows.at(2).result.find("record 3 is damaged"), std::string::npos)
        << rows.at(2).result;
    EXPECT_EQ(rows.at(2).request, "");
}

TEST_F(TransferLogRowsTest, ReadsLogTimeWhenTheLogHasIt) {
    test::createTestLog(path(), true);
    test::appendTestRecords(path(),
                            {{"Network", "in", "out", "CHART1", "ok", "2024-05-01 09:30:00"}});
    DbfTransferLog log(path());
    TransferLogRows rows(log);
    EXPECT_TRUE(rows.hasLogTime());
    EXPECT_EQ(rows.at(0).logTime, "2024-05-01 09:30:00");
    std::string seen;
    log.forEach([&seen](const Entry& e) { seen = e.logTime; });
    EXPECT_EQ(seen, "2024-05-01 09:30:00");
}

TEST(TransferLogRows, WithoutALogThereAreNoRows) {
    TransferLogRows rows;
    EXPECT_EQ(rows.size(), 0u);
    EXPECT_FALSE(rows.hasLogTime());
}

} // namespace
} // namespace quillory
