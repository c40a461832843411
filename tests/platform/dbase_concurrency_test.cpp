// Threads that append through one table object at once, and the exclusive open across
// processes.

#include "dbase_TestRecords.h"

#include "core/Error.h"
#include "platform/dbase/Table.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace quillory::dbase {
namespace {

using test::keyField;
using test::newTable;
using test::numberInKey;
using test::recordFor;
using test::TempFolder;

// Parameterised by format, so each TEST_P runs once for DBase4 and once for VisualFoxPro.
class DbaseConcurrency : public ::testing::TestWithParam<Format> {};

INSTANTIATE_TEST_SUITE_P(Formats, DbaseConcurrency,
                         ::testing::Values(Format::DBase4, Format::VisualFoxPro),
                         [](const auto& info) {
                             return info.param == Format::DBase4 ? "DBase4" : "VisualFoxPro";
                         });

// Four threads each append 150 records through one Table. Thread t writes numbers t*150 to
// t*150+149, so the 600 numbers are all different.
TEST_P(DbaseConcurrency, ThreadsAppendingThroughOneObjectKeepEveryRecordWhole) {
    const Format format = GetParam();
    TempFolder folder;
    const std::string path = newTable(folder, format);
    constexpr std::uint32_t kThreads = 4, kEach = 150;
    {
        Table table(path, Access::Shared);
        std::vector<std::thread> threads;
        for (std::uint32_t t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (std::uint32_t i = 0; i < kEach; ++i)
                    table.append(recordFor(format, t * kEach + i));
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    Table table(path, Access::Shared);
    ASSERT_EQ(table.recordCount(), kThreads * kEach);
    std::set<std::uint32_t> keys;
    // Each record's key gives its number n, and the record must equal recordFor(n) in full. Each
    // must also be found at its own position by its key. The set of keys must reach 600, so
    // nothing was lost or written twice.
    table.forEach([&](const Record& record) {
        const std::uint32_t n = numberInKey(format, record);
        EXPECT_EQ(record.values, recordFor(format, n)) << "record " << record.number;
        EXPECT_EQ(table.find(keyField(format), "R" + std::to_string(n)), record.number);
        keys.insert(n);
        return true;
    });
    EXPECT_EQ(keys.size(), kThreads * kEach);
}

// A child process holds the table, first shared and then exclusive. While it does, an exclusive
// open here must fail.
TEST(DbaseProcesses, ExclusiveOpenFailsWhileAnotherProcessHasTheTable) {
    TempFolder folder;
    const std::string path = newTable(folder, Format::DBase4);
    for (Access held : {Access::Shared, Access::Exclusive}) {
        const char* heldName = held == Access::Shared ? "shared" : "exclusive";
        SCOPED_TRACE(heldName);
        quillory::test::ChildProcess holder(QUILLORY_TABLE_HOLDER_PATH, {path, heldName});
        // Waits for the child's ready line, so the open attempts below happen while it holds the
        // table.
        ASSERT_EQ(holder.readLine(), "ready");
        EXPECT_THROW(Table(path, Access::Exclusive), Error);
        // An exclusive hold also refuses shared opens, while a shared hold lets another shared
        // open through.
        if (held == Access::Exclusive)
            EXPECT_THROW(Table(path, Access::Shared), Error);
        else
            EXPECT_NO_THROW(Table(path, Access::Shared));
        // Closing the child's input lets it finish; it must exit with 0 before the exclusive open
        // is tried again.
        holder.closeInput();
        EXPECT_EQ(holder.wait(), 0);
        EXPECT_NO_THROW(Table(path, Access::Exclusive)); // the lock went with the process
    }
}

} // namespace
} // namespace quillory::dbase
