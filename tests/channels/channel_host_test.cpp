/*
 * Tests how ChannelHost schedules network cycles against a practice built on disk. SetUp adds a
 * worked example and makes a results folder. It writes a settings file that points NetworkResult
 * at that folder. It creates the transfer log table beside the settings and the sent-data table in
 * the practice root. The tests start the host on the Network channel, run cycles by hand with
 * runCycleNow, and check whether a cycle is scheduled and at what interval.
 */
#include "channels/ChannelHost.h"

#include "log/DbfTransferLog.h"
#include "platform/dbase/LocalTables.h"
#include "support/ChannelTestSupport.h"
#include "support/PracticeBuilder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quillory {
namespace {

class ChannelHostTest : public ::testing::Test {
protected:
    // Both tables are created before any ChannelHost is built, because the constructor throws
    // Error when the log table is missing.
    void SetUp() override {
        test::addWorkedExample(practice);
        results = practice.root() + "/results";
        QDir().mkpath(QString::fromStdString(results));
        settings = practice.write("TransferType=Network\nNetworkResult=" + results + "\n");
        dbase::createLogTable(DbfTransferLog::pathBeside(settings));
        dbase::createSentDataTable(practice.root() + "/ZAVPatData.dbf");
    }
    test::PracticeBuilder practice;
    std::string results, settings;
};

TEST_F(ChannelHostTest, NetworkCyclesComeTenSecondsAfterTheStartThenEvery150Seconds) {
    ChannelHost host(settings);
    ASSERT_EQ(host.start(TransferType::Network), ChannelHost::StartResult::Started);
    EXPECT_TRUE(host.cycleScheduled());
    // The first cycle is armed 10 000 ms after start. Once a cycle has run, the interval becomes
    // 150 000 ms.
    EXPECT_EQ(host.cycleInterval(), 10'000);
    CycleSummary finished;
    host.onCycleFinished([&finished](const CycleSummary& s) { finished = s; });
    host.runCycleNow();
    EXPECT_EQ(finished.written, 3u);
    EXPECT_TRUE(host.cycleScheduled());
    EXPECT_EQ(host.cycleInterval(), 150'000);
    host.stop();
    EXPECT_FALSE(host.cycleScheduled());
    EXPECT_EQ(host.runningChannel(), TransferType::None);
}

// Setup run from a cycle's event pump may choose another channel; the cycle then must not
// re-arm the network timer beside it.
TEST_F(ChannelHostTest, CycleEndsForGoodWhenAnotherChannelWasChosenDuringIt) {
    ChannelHost host(settings);
    ASSERT_EQ(host.start(TransferType::Network), ChannelHost::StartResult::Started);
    bool switched = false;
    // Stopping the host on the first keepGoing call stands in for the Setup command. Returning
    // true afterwards lets the cycle go on, so only the stop decides whether the timer is armed
    // again.
    host.setKeepGoing([&] {
        if (!switched) {
            switched = true;
            host.stop(); // the Setup command stops the channels, then the user picks none
        }
        return true;
    });
    host.runCycleNow();
    EXPECT_FALSE(host.cycleScheduled());
}

TEST_F(ChannelHostTest, MissingTablesAreRefusedAtOnce) {
    // Removing the log table alone is enough for construction to be refused.
    QFile::remove(QString::fromStdString(DbfTransferLog::pathBeside(settings)));
    EXPECT_THROW(ChannelHost host(settings), Error);
}

} // namespace
} // namespace quillory
