// An archive of the transfer log, read by another program (dbfread), as a helpdesk would.

#include "../AppendedRecords.h"

#include "core/Clock.h"
#include "log/LogArchives.h"
#include "platform/dbase/LocalTables.h"
#include "support/TempFolder.h"
#include "support/linux/ShellCommand.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillory {
namespace {

// Three November records go into the live log. Moving the clock to December 1 makes the next
// append roll the log over, so the November records should sit in the archive that archivePath
// names for "2026-11".
TEST(LogArchiveReader, DbfreadReadsEveryRecordWithItsMemo) {
    test::TempFolder dir;
    const std::string path = dir.file("log.dbf");
    dbase::createLogTable(path);
    FixedClock clock({2026, 11, 30, 12, 0, 0, 0});
    DbfTransferLog log(path, clock);
    log.rollOverMonthly(24);
    for (int i = 0; i < 3; ++i)
        test::appendEntry(log, test::appendedEntry("november", i));
    clock.set({2026, 12, 1, 0, 0, 0, 0});
    test::appendEntry(log, test::appendedEntry("december", 0));

    // Prints each record's RECPORT and the length of its REQUEST memo.
    const std::string command =
        "/usr/bin/python3 -c 'import sys, dbfread\n"
        "for r in dbfread.DBF(sys.argv[1], encoding=\"latin-1\"): print(r[\"RECPORT\"], "
        "len(r[\"REQUEST\"]))' '" +
        log_archives::archivePath(path, "2026-11") + "' 2>&1";
    const test::ShellOutput read = test::runShellCommand(command);
    const std::string& output = read.text;
    // A Python without the dbfread module skips the test rather than failing it.
    if (output.find("No module named") != std::string::npos)
        GTEST_SKIP() << output;
    EXPECT_EQ(read.exitCode, 0) << output;
    std::string expected;
    // The expected lengths come from the same appendedEntry, whose request length varies with i,
    // so memos of different sizes are checked.
    for (int i = 0; i < 3; ++i) {
        const DbfTransferLog::Entry e = test::appendedEntry("november", i);
        expected += e.receivePort + " " + std::to_string(e.request.size()) + "\n";
    }
    EXPECT_EQ(output, expected);
}

// The group that shares the log keeps writing the new one.
TEST(LogArchiveReader, TheNewLogHasTheOldOnesPermissions) {
    // Both log files are set to 0660 before the roll-over; afterwards the new log, its memo file,
    // the archive and the lock file must all carry 0660.
    test::TempFolder dir;
    const std::string path = dir.file("log.dbf");
    dbase::createLogTable(path);
    for (const char* name : {"log.dbf", "log.dbt"})
        ASSERT_EQ(::chmod(dir.file(name).c_str(), 0660), 0);
    FixedClock clock({2026, 11, 30, 12, 0, 0, 0});
    DbfTransferLog log(path, clock);
    log.rollOverMonthly(24);
    test::appendEntry(log, test::appendedEntry("november", 0));
    clock.set({2026, 12, 1, 0, 0, 0, 0});
    test::appendEntry(log, test::appendedEntry("december", 0));
    for (const char* name : {"log.dbf", "log.dbt", "log-2026-11.dbf", "log.lock"}) {
        struct stat info {};
        ASSERT_EQ(::stat(dir.file(name).c_str(), &info), 0) << name;
        // Masking st_mode with 0777 compares only the permission bits and ignores the file type
        // bits.
        EXPECT_EQ(info.st_mode & 0777, 0660u) << name;
    }
}

} // namespace
} // namespace quillory
