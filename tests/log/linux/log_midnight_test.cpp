// Programs whose clocks are a few seconds apart write the log across a midnight at the end of a
// month (faketime gives each its own clock); another program (dbfread) then reads every file.

#include "../AppendedRecords.h"

#include "core/Clock.h"
#include "log/LogArchives.h"
#include "platform/FileSystem.h"
#include "platform/dbase/LocalTables.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/linux/ShellCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

namespace quillory {
namespace {

constexpr const char* kFaketime = "/usr/bin/faketime";

// "FILE RECPORT" for each record of log.dbf and of each archive beside it, as dbfread reads them.
std::string readEveryFile(const std::string& folder) {
    const std::string command =
        "/usr/bin/python3 -c 'import sys, glob, os, dbfread\n"
        "for f in sorted(glob.glob(os.path.join(sys.argv[1], \"log*.dbf\"))):\n"
        "    for r in dbfread.DBF(f, encoding=\"latin-1\"): print(os.path.basename(f), "
        "r[\"RECPORT\"])' '" +
        folder + "' 2>&1";
    const test::ShellOutput read = test::runShellCommand(command);
    EXPECT_EQ(read.exitCode, 0) << read.text;
    return read.text;
}

// faketime preloads its library ahead of a sanitizer's runtime, which a sanitized writer refuses
// to start with unless told not to check.
void letSanitizedChildrenRunUnderFaketime() {
    const char* set = std::getenv("ASAN_OPTIONS");
    std::string options = set ? set : "";
    if (options.find("verify_asan_link_order") != std::string::npos)
        return;
    options += std::string(options.empty() ? "" : ":") + "verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
}

TEST(LogAcrossMidnight, WritersWhoseClocksDifferLoseNoRecord) {
    if (!platform::exists(kFaketime))
        GTEST_SKIP() << "needs faketime";
    letSanitizedChildrenRunUnderFaketime();
    test::TempFolder dir;
    const std::string path = dir.file("log.dbf");
    dbase::createLogTable(path);
    constexpr int kBefore = 30;
    {
        FixedClock clock({2026, 11, 30, 12, 0, 0, 0});
        DbfTransferLog log(path, clock);
        for (int i = 0; i < kBefore; ++i)
            test::appendEntry(log, test::appendedEntry("before", i));
    }
    struct Writer {
        const char* clock;
        const char* tag;
        int count;
    };
    // The writers of each group start together; each group after the one before has ended.
    const std::vector<std::vector<Writer>> groups = {
        // One clock just past midnight, one 15 s behind.
        {{"2026-12-01 00:00:05", "ahead", 40}, {"2026-11-30 23:59:50", "behind", 40}},
        // The clock behind writes last: the log now ends with records of November.
        {{"2026-11-30 23:59:52", "late", 2}},
        // A program started after them.
        {{"2026-12-01 00:00:20", "december", 1}},
        {{"2027-01-01 00:00:10", "january", 1}},
    };
    std::map<std::string, int> expected{{"before", kBefore}};
    for (const std::vector<Writer>& group : groups) {
        std::vector<std::unique_ptr<test::ChildProcess>> writers;
        for (const Writer& w : group) {
            expected[w.tag] = w.count;
            writers.push_back(std::make_unique<test::ChildProcess>(
                kFaketime, std::vector<std::string>{w.clock, QUILLORY_LOG_APPENDER_PATH, path,
                                                    w.tag, std::to_string(w.count), "24"}));
            ASSERT_EQ(writers.back()->readLine(), "ready") << w.tag;
        }
        for (auto& writer : writers)
            writer->closeInput();
        for (auto& writer : writers)
            ASSERT_EQ(writer->wait(), 0);
    }

    // Every record is once in the log or an archive.
    std::map<std::string, std::map<int, int>> seen; // tag, number: how often
    std::map<std::string, int> perFile;
    std::istringstream lines(readEveryFile(dir.path()));
    for (std::string file, tag; lines >> file >> tag;) {
        int number = -1;
        lines >> number;
        ++seen[tag][number];
        ++perFile[file];
    }
    for (const auto& [tag, count] : expected) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(seen[tag].size(), std::size_t(count));
        for (const auto& [number, times] : seen[tag]) {
            EXPECT_TRUE(number >= 0 && number < count) << number;
            EXPECT_EQ(times, 1) << number;
        }
    }
    EXPECT_EQ(log_archives::archivedMonths(path), (std::vector<std::string>{"2026-11", "2026-12"}));
    EXPECT_EQ(perFile["log.dbf"], 1); // January's
}

} // namespace
} // namespace quillory
