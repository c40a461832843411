#include "AppendedRecords.h"

#include "core/Clock.h"
#include "core/Error.h"
#include "log/DbfTransferLog.h"
#include "log/LogArchives.h"
#include "platform/FileSystem.h"
#include "platform/dbase/CreateTable.h"
#include "platform/dbase/LocalTables.h"
#include "settings/SettingsFile.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace quillory {
namespace {

using log_archives::archivedMonths;
using log_archives::archivePath;

std::vector<std::string> resultsOf(const std::string& path) {
    std::vector<std::string> results;
    DbfTransferLog(path).forEach(
        [&](const DbfTransferLog::Entry& e) { results.push_back(e.result); });
    return results;
}

void append(DbfTransferLog& log, const std::string& result) {
    log.appendLogRecord("TCP", "10.0.0.1:4000", "10.0.0.1:4000", "QRY " + result, result);
}

struct Folder {
    test::TempFolder dir;
    std::string log = dir.file("log.dbf");
};

// The first append of a month moves the log's records into the archive of the month they end in
// and starts an empty log; nothing else does.
TEST(LogRollOver, OnlyTheFirstAppendOfALaterMonthStartsANewLog) {
    struct Case {
        const char* name;
        bool withLogTime;
        int monthsKept;
        LocalDateTime first, second;
        std::vector<std::string> archives;
        std::vector<std::string> inLog; // after appending "one" then "two"
    };
    const LocalDateTime nov{2026, 11, 30, 23, 59, 59, 0};
    const LocalDateTime dec{2026, 12, 1, 0, 0, 0, 0};
    const std::vector<Case> cases = {
        {"a new month", true, 24, nov, dec, {"2026-11"}, {"two"}},
        {"a new year",
         true,
         24,
         {2025, 12, 31, 8, 0, 0, 0},
         {2026, 1, 2, 8, 0, 0, 0},
         {"2025-12"},
         {"two"}},
        {"the same month",
         true,
         24,
         {2026, 12, 1, 0, 0, 0, 0},
         {2026, 12, 31, 23, 0, 0, 0},
         {},
         {"one", "two"}},
        {"the clock set back", true, 24, dec, nov, {}, {"one", "two"}},
        {"turned off", true, 0, nov, dec, {}, {"one", "two"}},
        {"a log without LOGTIME", false, 24, nov, dec, {}, {"one", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        dbase::createTable(f.log, dbase::Format::DBase4,
                           c.withLogTime ? dbase::logTableFields()
                                         : dbase::logTableFieldsWithoutTime());
        FixedClock clock(c.first);
        DbfTransferLog log(f.log, clock);
        log.rollOverMonthly(c.monthsKept);
        append(log, "one");
        clock.set(c.second);
        append(log, "two");
        EXPECT_EQ(archivedMonths(f.log), c.archives);
        EXPECT_EQ(resultsOf(f.log), c.inLog);
        if (!c.archives.empty()) {
            EXPECT_EQ(resultsOf(archivePath(f.log, c.archives[0])),
                      std::vector<std::string>{"one"});
        }
    }
}

// Only the newest archives stay, each with its memo file.
TEST(LogRollOver, KeepsTheNewestArchives) {
    Folder f;
    dbase::createLogTable(f.log);
    for (const char* month : {"2024-01", "2024-02", "2024-03", "2026-10"})
        dbase::createLogTable(archivePath(f.log, month));
    FixedClock clock({2026, 11, 5, 9, 0, 0, 0});
    DbfTransferLog log(f.log, clock);
    log.rollOverMonthly(3);
    append(log, "november");
    clock.set({2026, 12, 5, 9, 0, 0, 0});
    append(log, "december");
    EXPECT_EQ(archivedMonths(f.log), (std::vector<std::string>{"2024-03", "2026-10", "2026-11"}));
    for (const char* gone : {"2024-01", "2024-02"}) {
        EXPECT_FALSE(platform::exists(archivePath(f.log, gone))) << gone;
        EXPECT_FALSE(platform::exists(f.dir.file(std::string("log-") + gone + ".dbt"))) << gone;
    }
    EXPECT_TRUE(platform::exists(f.dir.file("log-2026-11.dbt")));
}

// A log opened before another one rolled the file over writes to the new log, not to the file
// that has become the archive (the tray program and quillory-cli serve share the log).
TEST(LogRollOver, AnotherWriterFollowsToTheNewLog) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine replaces no file that another object holds open";
#endif
    Folder f;
    dbase::createLogTable(f.log);
    FixedClock clock({2026, 11, 30, 12, 0, 0, 0});
    DbfTransferLog first(f.log, clock), second(f.log, clock);
    first.rollOverMonthly(24);
    second.rollOverMonthly(24);
    append(first, "first in november");
    append(second, "second in november");
    clock.set({2026, 12, 1, 12, 0, 0, 0});
    append(first, "first in december");
    append(second, "second in december");
    append(first, "first again");
    EXPECT_EQ(resultsOf(archivePath(f.log, "2026-11")),
              (std::vector<std::string>{"first in november", "second in november"}));
    EXPECT_EQ(resultsOf(f.log),
              (std::vector<std::string>{"first in december", "second in december", "first again"}));
}

// Records stamped in a month that already has its archive (a workstation whose clock is behind, a
// clock put right) are added to that archive: it is never replaced, and no record is lost.
TEST(LogRollOver, AMonthsArchiveIsNeverReplaced) {
    struct Append {
        int writer; // two log objects on the same files, as two programs have them
        LocalDateTime time;
        const char* result;
    };
    struct Case {
        const char* name;
        std::vector<std::string> archivedBefore; // in log-2026-11.dbf, stamped in November
        std::vector<Append> appends;
        std::vector<std::string> archive, inLog; // afterwards
    };
    const LocalDateTime nov{2026, 11, 30, 12, 0, 0, 0};
    const LocalDateTime behind{2026, 11, 30, 23, 59, 50, 0};
    const LocalDateTime dec{2026, 12, 1, 0, 0, 5, 0};
    const LocalDateTime later{2026, 12, 1, 0, 0, 20, 0};
    const std::vector<Case> cases = {
        {"a clock behind writes after the new log began",
         {},
         {{0, nov, "november"}, {0, dec, "december"}, {1, behind, "late"}, {1, later, "after"}},
         {"november"},
         {"december", "late", "after"}},
        {"a log of November when November has an archive",
         {"earlier 1", "earlier 2"},
         {{1, behind, "late"}, {0, later, "december"}},
         {"earlier 1", "earlier 2", "late"},
         {"december"}},
    };
#ifdef _WIN32
    // Wine replaces no file that another object holds open: one writer plays both.
    constexpr bool kOneWriter = true;
#else
    constexpr bool kOneWriter = false;
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        dbase::createLogTable(f.log);
        const std::string archive = archivePath(f.log, "2026-11");
        if (!c.archivedBefore.empty()) {
            dbase::createLogTable(archive);
            FixedClock clock(nov);
            DbfTransferLog old(archive, clock);
            for (const std::string& result : c.archivedBefore)
                append(old, result);
        }
        FixedClock clocks[2] = {FixedClock(nov), FixedClock(nov)};
        std::vector<std::unique_ptr<DbfTransferLog>> writers;
        for (int w = 0; w < (kOneWriter ? 1 : 2); ++w) {
            writers.push_back(std::make_unique<DbfTransferLog>(f.log, clocks[w]));
            writers.back()->rollOverMonthly(24);
        }
        for (const Append& a : c.appends) {
            const int w = kOneWriter ? 0 : a.writer;
            clocks[w].set(a.time);
            append(*writers[w], a.result);
        }
        EXPECT_EQ(archivedMonths(f.log), std::vector<std::string>{"2026-11"});
        EXPECT_EQ(resultsOf(archive), c.archive);
        EXPECT_EQ(resultsOf(f.log), c.inLog);
    }
}

// An archive that cannot take the records (not a table, other fields) stops the roll-over: it is
// told once, the archive stays as it was, and the records stay in the log, which goes on.
TEST(LogRollOver, AnArchiveThatCannotTakeTheRecordsLeavesTheLogInPlace) {
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> archives = {
        {"not a table", [](const std::string& path) { std::ofstream(path) << "no table"; }},
        {"without LOGTIME",
         [](const std::string& path) {
             dbase::createTable(path, dbase::Format::DBase4, dbase::logTableFieldsWithoutTime());
         }},
    };
    for (const auto& [name, makeArchive] : archives) {
        SCOPED_TRACE(name);
        Folder f;
        dbase::createLogTable(f.log);
        const std::string archive = archivePath(f.log, "2026-11");
        makeArchive(archive);
        const auto bytes = [&archive] {
            std::ifstream in(archive, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string before = bytes();
        FixedClock clock({2026, 11, 30, 12, 0, 0, 0});
        DbfTransferLog log(f.log, clock);
        std::vector<std::string> told;
        log.rollOverMonthly(24, [&told](const std::string& text) { told.push_back(text); });
        append(log, "november");
        clock.set({2026, 12, 1, 12, 0, 0, 0});
        append(log, "december");
        append(log, "december again");
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(resultsOf(f.log),
                  (std::vector<std::string>{"november", "december", "december again"}));
        for (const char* leftover : {"log.next.dbf", "log.next.dbt", "log.roll"})
            EXPECT_FALSE(platform::exists(f.dir.file(leftover))) << leftover;
    }
}

// A process killed after any step of the roll-over leaves a whole log at log.dbf, the old one or
// the new one; the next append finishes or takes back the work, and every record is once in the
// log or the archive, whether the roll-over made the archive or added to it.
TEST(LogRollOver, AKillAtAnyStepLosesNoRecord) {
    using Step = log_archives::RollStep;
    const std::vector<Step> steps = {Step::Begun, Step::NewLogMade, Step::ArchiveWritten,
                                     Step::TableReplaced, Step::MemoReplaced};
    const std::vector<std::string> november = {"Data Sent OK november 0", "Data Sent OK november 1",
                                               "Data Sent OK november 2"};
    for (const bool archiveExists : {false, true}) {
        for (const Step step : steps) {
            const int number = static_cast<int>(step);
            SCOPED_TRACE("killed after step " + std::to_string(number) +
                         (archiveExists ? ", adding to an archive" : ", making the archive"));
            Folder f;
            dbase::createLogTable(f.log);
            const std::string archive = archivePath(f.log, "2026-11");
            std::vector<std::string> archived;
            FixedClock clock({2026, 11, 20, 12, 0, 0, 0});
            if (archiveExists) {
                dbase::createLogTable(archive);
                DbfTransferLog earlier(archive, clock);
                test::appendEntry(earlier, test::appendedEntry("earlier", 0));
                archived.push_back("Data Sent OK earlier 0");
            }
            {
                DbfTransferLog log(f.log, clock);
                for (int i = 0; i < 3; ++i)
                    test::appendEntry(log, test::appendedEntry("november", i));
            }
            archived.insert(archived.end(), november.begin(), november.end());
            const auto run = [&](const std::vector<std::string>& arguments) {
                std::vector<std::string> all = {f.log, "2026-12-01", "24"};
                all.insert(all.end(), arguments.begin(), arguments.end());
                return test::ChildProcess(QUILLORY_LOG_ROLLER_PATH, all).wait();
            };
            ASSERT_EQ(run({"killed", std::to_string(number)}), 3);

            const std::vector<std::string> inPlace = resultsOf(f.log); // whole, or this throws
            if (step < Step::TableReplaced)
                EXPECT_EQ(inPlace, november);
            else
                EXPECT_TRUE(inPlace.empty());

            ASSERT_EQ(run({"december"}), 0);
            EXPECT_EQ(archivedMonths(f.log), std::vector<std::string>{"2026-11"});
            EXPECT_EQ(resultsOf(archive), archived);
            EXPECT_EQ(resultsOf(f.log), std::vector<std::string>{"Data Sent OK december 0"});
            for (const char* leftover : {"log.next.dbf", "log.next.dbt", "log.roll"})
                EXPECT_FALSE(platform::exists(f.dir.file(leftover))) << leftover;
        }
    }
}

TEST(LogRollOver, LogMonthsSetting) {
    struct Case {
        const char* line; // nullptr: no such key
        int months;       // -1: refused
    };
    const std::vector<Case> cases = {
        {nullptr, 24},         {"LogMonths=6", 6}, {"LogMonths= 0 ", 0},    {"LogMonths=-1", -1},
        {"LogMonths=12x", -1}, {"LogMonths=", -1}, {"LogMonths=10000", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "absent");
        test::TempFolder dir;
        const std::string path = dir.file("quillory.NFO");
        std::ofstream(path) << "[Options]\n" << (c.line ? c.line : "") << "\n";
        const SettingsFile settings(path);
        if (c.months < 0)
            EXPECT_THROW(log_archives::monthsKept(settings), Error);
        else
            EXPECT_EQ(log_archives::monthsKept(settings), c.months);
    }
}

} // namespace
} // namespace quillory
