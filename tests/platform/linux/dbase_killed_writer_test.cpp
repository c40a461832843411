// Writers killed mid-append or mid-delete, and a reader beside a writer in another process or a
// thread: the processes are forked copies of the test.

#include "../dbase_TestRecords.h"

#include "core/Error.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/Table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillory::dbase {
namespace {

using test::newTable;
using test::recordFor;
using test::TempFolder;

// Appends recordFor(count) onwards forever, now one record, now a batch of up to 18; for a child
// process that is killed.
[[noreturn]] void appendForever(const std::string& path, Format format) {
    try {
        Table table(path, Access::Shared);
        while (true) {
            const std::uint32_t count = table.recordCount();
            std::vector<std::vector<std::string>> batch;
            for (std::uint32_t n = count; n < count + (count % 3 == 0 ? 1 : count % 17 + 2); ++n)
                batch.push_back(recordFor(format, n));
            table.appendAll(batch);
        }
    } catch (...) {
    }
    ::_exit(1);
}

// A reader that scans to the end mark instead of trusting the record count (dbfread does) finds
// nothing past the counted records, or one whole record: the one being appended.
void expectNoTornTail(const std::string& path, Format format) {
    const std::string bytes = test::readFile(path);
    const std::uint32_t count = test::le32(bytes, 4);
    const std::size_t length = test::le16(bytes, 10);
    const std::size_t at = test::le16(bytes, 8) + count * length;
    if (at >= bytes.size() || bytes[at] == '\x1A')
        return;
    ASSERT_EQ(bytes[at], ' ') << "after record " << count;
    ASSERT_GE(bytes.size(), at + length) << "after record " << count;
    const std::string key = "R" + std::to_string(count);
    EXPECT_EQ(bytes.substr(at + (format == Format::DBase4 ? 11 : 1), key.size()), key);
}

// Appends a few records and empties the table, forever; for a child process that is killed.
[[noreturn]] void appendAndEmptyForever(const std::string& path, Format format) {
    try {
        Table table(path, Access::Exclusive);
        while (true) {
            for (std::uint32_t n = table.recordCount(); n < 3; ++n)
                table.append(recordFor(format, n));
            table.deleteAll();
        }
    } catch (...) {
    }
    ::_exit(1);
}

class DbaseForkedWriters : public ::testing::TestWithParam<Format> {};

INSTANTIATE_TEST_SUITE_P(Formats, DbaseForkedWriters,
                         ::testing::Values(Format::DBase4, Format::VisualFoxPro),
                         [](const auto& info) {
                             return info.param == Format::DBase4 ? "DBase4" : "VisualFoxPro";
                         });

TEST_P(DbaseForkedWriters, KilledWriterLeavesEveryEarlierRecordIntact) {
    const Format format = GetParam();
    TempFolder folder;
    const std::string path = newTable(folder, format);
    std::mt19937 random(12345);
    std::uint32_t before = 0;
    for (int round = 0; round < 50; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            appendForever(path, format);
        ::usleep(std::uniform_int_distribution<useconds_t>(500, 8000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        expectNoTornTail(path, format);

        Table table(path, Access::Shared);
        const std::uint32_t count = table.recordCount();
        ASSERT_GE(count, before) << "round " << round;
        // Every record, old or new, still holds what was written.
        const std::vector<std::string> damaged = table.forEach([&](const Record& record) {
            EXPECT_EQ(record.values, recordFor(format, record.number))
                << "record " << record.number;
            return true;
        });
        EXPECT_TRUE(damaged.empty()) << damaged.front();
        // And the next appends work, and leave a table that opens.
        EXPECT_EQ(table.append(recordFor(format, count)), count);
        EXPECT_EQ(table.appendAll({recordFor(format, count + 1), recordFor(format, count + 2)}),
                  count + 1);
        EXPECT_EQ(Table(path, Access::Shared).read(count + 2).values, recordFor(format, count + 2));
        before = count + 3;
    }
    EXPECT_GT(before, 50u) << "the writer never got going";
}

TEST_P(DbaseForkedWriters, KilledDeleteAllLeavesATableThatOpensAndTakesAppends) {
    const Format format = GetParam();
    TempFolder folder;
    const std::string path = newTable(folder, format);
    std::mt19937 random(54321);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            appendAndEmptyForever(path, format);
        ::usleep(std::uniform_int_distribution<useconds_t>(500, 8000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        Table table(path, Access::Shared);
        const std::uint32_t count = table.recordCount();
        const std::vector<std::string> damaged = table.forEach([&](const Record& record) {
            EXPECT_EQ(record.values, recordFor(format, record.number))
                << "round " << round << ", record " << record.number;
            return true;
        });
        EXPECT_TRUE(damaged.empty()) << damaged.front();
        EXPECT_EQ(table.append(recordFor(format, count)), count);
        EXPECT_EQ(table.read(count).values, recordFor(format, count));
    }
}

// A viewer with its own table object reads while a writer appends: in another process, and in
// this process (where the viewer of the tray program lives).
TEST_P(DbaseForkedWriters, ReaderBesideAWriterNeverSeesATornRecord) {
    const Format format = GetParam();
    constexpr std::uint32_t kRecords = 300;
    for (bool otherProcess : {true, false}) {
        SCOPED_TRACE(otherProcess ? "writer in another process" : "writer in a thread");
        TempFolder folder;
        const std::string path = newTable(folder, format);
        const auto write = [&] {
            Table table(path, Access::Shared);
            for (std::uint32_t n = 0; n < kRecords; ++n)
                table.append(recordFor(format, n));
        };
        pid_t child = -1;
        std::thread thread;
        if (otherProcess) {
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                write();
                ::_exit(0);
            }
        } else {
            thread = std::thread(write);
        }

        Table viewer(path, Access::Shared);
        std::uint32_t seen = 0;
        while (seen < kRecords) {
            seen = 0;
            const std::vector<std::string> damaged = viewer.forEach([&](const Record& record) {
                EXPECT_EQ(record.values, recordFor(format, record.number));
                ++seen;
                return true;
            });
            ASSERT_TRUE(damaged.empty()) << damaged.front();
        }
        if (otherProcess) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            thread.join();
        }
    }
}

} // namespace
} // namespace quillory::dbase
