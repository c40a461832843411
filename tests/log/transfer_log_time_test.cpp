#include "core/Clock.h"
#include "log/DbfTransferLog.h"
#include "platform/dbase/CreateTable.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/Table.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillory {
namespace {

struct LogFile {
    test::TempFolder dir;
    std::string path = dir.file("log.dbf");
};

// A log made now gets the time of each append (a batch has one); one from an older installation
// keeps its five fields and is written as it is.
TEST(TransferLogTime, EachAppendCarriesTheTimeWhenTheTableHasLOGTIME) {
    struct Case {
        const char* name;
        std::vector<dbase::Field> fields;
        std::vector<std::string> times; // what LOGTIME holds after the two appends, if present
    };
    const std::vector<Case> cases = {
        {"made by init-tables",
         dbase::logTableFields(),
         {"2024-02-29 23:59:58", "2024-03-01 00:00:00", "2024-03-01 00:00:01",
          "2024-03-01 00:00:01"}},
        {"older installation", dbase::logTableFieldsWithoutTime(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFile file;
        dbase::createTable(file.path, dbase::Format::DBase4, c.fields);
        FixedClock clock({2024, 2, 29, 23, 59, 58, 999});
        DbfTransferLog log(file.path, clock);
        EXPECT_EQ(log.hasLogTime(), !c.times.empty());
        log.appendLogRecord("TCP", "10.0.0.1:4000", "10.0.0.1:4000", "QRY", "first");
        clock.set({2024, 3, 1, 0, 0, 0, 0});
        log.appendLogRecord("TCP", "10.0.0.1:4000", "10.0.0.1:4000", "QRY", "second");
        clock.set({2024, 3, 1, 0, 0, 1, 0});
        log.appendLogRecords({{"Network", "req", "res", "AAA", "third"},
                              {"Network", "req", "res", "BBB", "fourth"}});

        std::vector<std::string> results, times;
        log.forEach([&](const DbfTransferLog::Entry& e) {
            results.push_back(e.result);
            if (!e.logTime.empty())
                times.push_back(e.logTime);
        });
        EXPECT_EQ(results, (std::vector<std::string>{"first", "second", "third", "fourth"}));
        EXPECT_EQ(times, c.times);

        // What another reader of the file sees, by the field's name.
        dbase::Table table(file.path, dbase::Access::Shared);
        ASSERT_EQ(table.fields().size(), c.fields.size());
        const int field = table.fieldIndex("LOGTIME");
        for (std::size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(table.read(static_cast<std::uint32_t>(i)).values.at(field), c.times[i]);
    }
}

// The TCP channel appends from its own thread while the tray program may empty the log.
TEST(TransferLogTime, AppendsFromSeveralThreadsSurviveDeletes) {
    LogFile file;
    dbase::createLogTable(file.path);
    DbfTransferLog log(file.path);
    constexpr int kThreads = 3, kEach = 60;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEach; ++i)
                log.appendLogRecord("TCP", "thread " + std::to_string(t), "", "QRY",
                                    std::to_string(i));
        });
    for (int d = 0; d < 5; ++d)
        log.deleteAllRecords();
    for (std::thread& thread : threads)
        thread.join();
    log.appendLogRecord("Network", "", "", "CHART", "last");

    std::size_t records = 0;
    const auto damage = log.forEach([&records](const DbfTransferLog::Entry& e) {
        ++records;
        EXPECT_EQ(e.logTime.size(), 19u) << e.logTime;
    });
    EXPECT_TRUE(damage.empty());
    EXPECT_GE(records, 1u);
    EXPECT_LE(records, std::size_t(kThreads * kEach + 1));
}

} // namespace
} // namespace quillory
