#include "AppendedRecords.h"

#include "log/DbfTransferLog.h"
#include "platform/dbase/LocalTables.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace quillory {
namespace {

// Two programs append to one log at once (the tray program and quillory-cli, or two
// workstations on a share), while this one appends too: every record arrives whole, none is
// lost, and each writer's records keep their order.
TEST(TransferLogProcesses, WritersInThreeProcessesLoseNoRecord) {
    constexpr int kEach = 150;
    test::TempFolder dir;
    const std::string path = dir.file("log.dbf");
    dbase::createLogTable(path);
    const std::vector<std::string> others = {"first", "second"};
    std::vector<std::unique_ptr<test::ChildProcess>> writers;
    for (const std::string& tag : others) {
        writers.push_back(std::make_unique<test::ChildProcess>(
            QUILLORY_LOG_APPENDER_PATH,
            std::vector<std::string>{path, tag, std::to_string(kEach)}));
        ASSERT_EQ(writers.back()->readLine(), "ready") << tag;
    }
    DbfTransferLog log(path);
    for (auto& writer : writers)
        writer->closeInput(); // they all start appending now
    for (int i = 0; i < kEach; ++i)
        test::appendEntry(log, test::appendedEntry("this", i));
    for (auto& writer : writers)
        EXPECT_EQ(writer->wait(), 0);

    std::map<std::string, int> next; // per writer, the number of its next record
    const std::vector<std::string> damage = log.forEach([&](const DbfTransferLog::Entry& e) {
        const std::size_t space = e.receivePort.find(' ');
        ASSERT_NE(space, std::string::npos) << e.receivePort;
        const std::string tag = e.receivePort.substr(0, space);
        DbfTransferLog::Entry expected = test::appendedEntry(tag, next[tag]++);
        expected.logTime = e.logTime;
        EXPECT_EQ(e.transferType, expected.transferType) << e.receivePort;
        EXPECT_EQ(e.replyPort, expected.replyPort) << e.receivePort;
        EXPECT_EQ(e.request, expected.request) << e.receivePort;
        EXPECT_EQ(e.result, expected.result) << e.receivePort;
        EXPECT_EQ(e.logTime.size(), 19u) << e.receivePort;
    });
    EXPECT_TRUE(damage.empty()) << damage.front();
    EXPECT_EQ(next,
              (std::map<std::string, int>{{"first", kEach}, {"second", kEach}, {"this", kEach}}));
    EXPECT_EQ(log.recordNumbers().size(), std::size_t(3 * kEach));
}

} // namespace
} // namespace quillory
