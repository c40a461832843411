#include "channels/DbfSentDataTable.h"
#include "channels/LastCycleFile.h"
#include "channels/NetworkShareCycle.h"
#include "core/Error.h"
#include "log/DbfTransferLog.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/Table.h"
#include "platform/files/FileLookup.h"
#include "platform/files/LockFile.h"
#include "settings/SettingsFile.h"
#include "support/LabInbox.h"
#include "support/PracticeBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillory {
namespace {

using test::stamp;
using test::text;

const LocalDateTime firstPull{2020, 1, 1, 8, 0, 0, 0};
const LocalDateTime secondPull{2020, 1, 2, 8, 0, 0, 0};

class NetworkShareCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        addPatient("AAA", "12 ELM ST");
        addPatient("BBB", "1 OAK AVE");
        addPatient("CCC", "9 PINE CT");
        write();
        dbase::createLogTable(DbfTransferLog::pathBeside(settings));
        dbase::createSentDataTable(DbfSentDataTable::pathBeside(settings));
        log = std::make_unique<DbfTransferLog>(DbfTransferLog::pathBeside(settings));
        sent = std::make_unique<DbfSentDataTable>(DbfSentDataTable::pathBeside(settings));
        cycle = std::make_unique<NetworkShareCycle>(settings, *log, *sent, clock);
    }

    void addPatient(const char* chart, const char* street,
                    const LocalDateTime& modified = {2019, 1, 1}) {
        practice.patient({{"Chart Number", text(chart)},
                          {"Last Name", text("DOE")},
                          {"Street 1", text(street)},
                          {"Patient Type", text("Patient")},
                          {"Date Modified", ads::Value::ofTimestamp(modified)}});
    }

    void write() {
        settings = practice.write(
            "TransferType=Network\nNetworkRequest=req\nNetworkResult=" + resultDir() + "\n");
        QDir().mkpath(QString::fromStdString(resultDir()));
    }

    std::string resultDir() const { return practice.root() + "/results"; }

    CycleSummary runAt(const LocalDateTime& when, const KeepGoing& keepGoing = {}) {
        clock.set(when);
        return cycle->runCycle(keepGoing);
    }

    std::vector<DbfTransferLog::Entry> logEntries() {
        std::vector<DbfTransferLog::Entry> entries;
        log->forEach([&entries](const DbfTransferLog::Entry& e) { entries.push_back(e); });
        return entries;
    }

    QStringList resultFiles() const {
        return QDir(QString::fromStdString(resultDir())).entryList(QDir::Files, QDir::Name);
    }

    std::string readResult(const char* name) const {
        QFile file(QString::fromStdString(resultDir() + "/" + name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll().toStdString();
    }

    // An empty log and pull date, and a sent-data table that makes the next cycle a first run or
    // a later one.
    void startOver(bool firstRun) {
        log->deleteAllRecords();
        sent->clear();
        SettingsFile(settings).writeDateTime("Options", "Last Pull Date", LocalDateTime::zero());
        if (!firstRun)
            sent->store("seed", "x");
    }

    LocalDateTime lastPull() const {
        return SettingsFile(settings).readDateTime("Options", "Last Pull Date",
                                                   LocalDateTime::zero());
    }

    test::PracticeBuilder practice;
    std::string settings;
    FixedClock clock{firstPull};
    std::unique_ptr<DbfTransferLog> log;
    std::unique_ptr<DbfSentDataTable> sent;
    std::unique_ptr<NetworkShareCycle> cycle;
};

TEST_F(NetworkShareCycleTest, FirstRunWritesEveryMessageIntoOneFile) {
    const CycleSummary summary = runAt(firstPull);
    EXPECT_EQ(summary.collected, 3u);
    EXPECT_EQ(summary.written, 3u);
    EXPECT_EQ(resultFiles(), QStringList{"CPLMPL.HL7"});
    const std::string file = readResult("CPLMPL.HL7");
    EXPECT_EQ(file.find("PID|1||AAA^"), file.find("\rPID|") + 1);
    EXPECT_LT(file.find("PID|1||AAA^"), file.find("PID|1||BBB^"));
    EXPECT_LT(file.find("PID|1||BBB^"), file.find("PID|1||CCC^"));
    EXPECT_EQ(file, *sent->find("AAA") + *sent->find("BBB") + *sent->find("CCC"));
    const auto entries = logEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].transferType, "Network");
    EXPECT_EQ(entries[1].receivePort, "req");
    EXPECT_EQ(entries[1].replyPort, resultDir());
    EXPECT_EQ(entries[1].request, "BBB");
    EXPECT_EQ(entries[1].result, "Demographics Exported Successfully");
    EXPECT_EQ(lastPull(), firstPull);
}

TEST_F(NetworkShareCycleTest, LaterRunsWriteOnlyChangedChartsIntoTheirOwnFiles) {
    runAt(firstPull);
    QFile::remove(QString::fromStdString(resultDir() + "/CPLMPL.HL7"));
    log->deleteAllRecords();
    // AAA is touched without a change (only its header would differ); BBB moves house.
    practice.clearRows();
    addPatient("AAA", "12 ELM ST", {2020, 1, 1, 9});
    addPatient("BBB", "2 NEW RD", {2020, 1, 1, 9});
    addPatient("CCC", "9 PINE CT");
    write();
    SettingsFile(settings).writeDateTime("Options", "Last Pull Date", firstPull);

    const CycleSummary summary = runAt(secondPull);
    EXPECT_EQ(summary.collected, 2u);
    EXPECT_EQ(summary.unchanged, 1u);
    EXPECT_EQ(summary.written, 1u);
    EXPECT_EQ(resultFiles(), QStringList{"BBB.HL7"});
    EXPECT_NE(readResult("BBB.HL7").find("2 NEW RD"), std::string::npos);
    EXPECT_EQ(*sent->find("BBB"), readResult("BBB.HL7"));
    ASSERT_EQ(logEntries().size(), 1u);
    EXPECT_EQ(logEntries()[0].request, "BBB");
    EXPECT_EQ(lastPull(), secondPull);

    // Nothing changed since: no file, no record; only the pull date moves.
    QFile::remove(QString::fromStdString(resultDir() + "/BBB.HL7"));
    const LocalDateTime third{2020, 1, 3};
    EXPECT_EQ(runAt(third).collected, 0u);
    EXPECT_TRUE(resultFiles().isEmpty());
    EXPECT_EQ(logEntries().size(), 1u);
    EXPECT_EQ(lastPull(), third);
}

TEST_F(NetworkShareCycleTest, StopKeepsWhatWasWrittenAndTheOldPullDate) {
    int charts = 0;
    const CycleSummary summary = runAt(firstPull, [&charts] { return ++charts <= 3 + 2; });
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.written, 2u);
    const std::string file = readResult("CPLMPL.HL7");
    EXPECT_NE(file.find("PID|1||BBB^"), std::string::npos);
    EXPECT_EQ(file.find("PID|1||CCC^"), std::string::npos);
    EXPECT_TRUE(lastPull().isZero());
}

// While a cycle runs, the last-cycle file notes it beside the cycle before, which it keeps; a note
// alone is no last cycle. The cycle's end replaces the note.
TEST_F(NetworkShareCycleTest, CycleNotesItselfUntilItsEndReplacesTheNote) {
    std::vector<LastCycleFile::Contents> seen;
    const KeepGoing looking = [&] {
        seen.push_back(LastCycleFile::readContents(settings));
        return true;
    };
    runAt(firstPull, looking);
    ASSERT_GE(seen.size(), 2u);
    for (const LastCycleFile::Contents& during : seen) {
        EXPECT_FALSE(during.last);
        ASSERT_TRUE(during.underWay);
    }
    EXPECT_FALSE(seen.front().underWay->collected); // the chart list is being read
    EXPECT_EQ(seen.back().underWay->collected, 3u);
    const LastCycleFile::Contents first = LastCycleFile::readContents(settings);
    EXPECT_FALSE(first.underWay);
    ASSERT_TRUE(first.last);
    EXPECT_EQ(first.last->started, seen.front().underWay->started);
    EXPECT_EQ(first.last->written, 3u);

    seen.clear();
    addPatient("DDD", "4 ASH LN", {2020, 1, 1, 12, 0, 0, 0});
    practice.writeTables();
    runAt(secondPull, looking);
    ASSERT_FALSE(seen.empty());
    ASSERT_TRUE(seen.back().last);
    EXPECT_EQ(seen.back().last->started, first.last->started);
    EXPECT_EQ(seen.back().underWay->collected, 1u);
    EXPECT_EQ(seen.back().underWay->handled, 0u);
    const LastCycleFile::Contents second = LastCycleFile::readContents(settings);
    EXPECT_FALSE(second.underWay);
    ASSERT_TRUE(second.last);
    EXPECT_EQ(second.last->written, 1u);
}

// A result folder that cannot take files: one record says so for the whole cycle, nothing is
// remembered, the pull date stays; once the folder is usable the next cycle delivers them all.
TEST_F(NetworkShareCycleTest, UnusableResultFolderDeliversNothingAndKeepsEverythingForLater) {
    const std::string dir = resultDir();
    const struct {
        const char* name;
        bool firstRun;
        std::function<bool()> spoil; // false when it cannot be done here
        std::function<void()> mend;
        std::string reason;
    } cases[] = {
        {"missing", true, [&] { return QDir(QString::fromStdString(dir)).removeRecursively(); },
         [&] { QDir().mkpath(QString::fromStdString(dir)); },
         "Unable to write into " + dir + " (NetworkResult): it does not exist"},
        {"a regular file", false,
         [&] {
             QDir(QString::fromStdString(dir)).removeRecursively();
             QFile file(QString::fromStdString(dir));
             return file.open(QIODevice::WriteOnly);
         },
         [&] {
             QFile::remove(QString::fromStdString(dir));
             QDir().mkpath(QString::fromStdString(dir));
         },
         "Unable to write into " + dir + " (NetworkResult): it is not a folder"},
        {"not set", true,
         [&] {
             settings =
                 practice.write("TransferType=Network\nNetworkRequest=req\nNetworkResult=\n");
             return true;
         },
         [&] { write(); }, "Unable to write: no result folder is set (NetworkResult)"},
        {"read-only", true,
         [&] {
             return std::system(("mount -t tmpfs -o ro tmpfs '" + dir + "' 2>/dev/null").c_str()) ==
                    0;
         },
         [&] { std::system(("umount '" + dir + "'").c_str()); },
         "Unable to write CPLMPL.HL7 into " + dir + " (NetworkResult): Read-only file system"},
    };
    std::string notMade;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver(c.firstRun);
        if (!c.spoil()) {
            notMade += std::string(notMade.empty() ? "" : ", ") + c.name;
            continue;
        }
        const CycleSummary summary = runAt(firstPull);
        c.mend();
        EXPECT_EQ(summary.written, 0u);
        EXPECT_EQ(summary.notDelivered.count, 3u);
        EXPECT_TRUE(summary.halted);
        const auto entries = logEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].request, "Result Folder"); // no chart's fault
        EXPECT_EQ(entries[0].result,
                  c.reason + " (the cycle stopped; 3 charts wait for the next one)");
        EXPECT_FALSE(sent->find("AAA"));
        EXPECT_TRUE(lastPull().isZero());

        EXPECT_EQ(runAt(secondPull).written, 3u);
        test::LabInbox lab(dir);
        EXPECT_EQ(lab.pickUp(), c.firstRun ? 1 : 3);
        EXPECT_EQ(lab.charts(), (std::set<std::string>{"AAA", "BBB", "CCC"}));
        EXPECT_TRUE(lab.problems().empty());
        EXPECT_EQ(lastPull(), secondPull);
    }
    // The other cases ran; a failure among them still fails the test.
    if (!notMade.empty())
        GTEST_SKIP() << "cannot make a result folder that is " << notMade << " here";
}

// One file that cannot be replaced (a folder took its name) keeps the pull date, and only that
// chart is sent by the next cycle.
TEST_F(NetworkShareCycleTest, ChartThatCouldNotBeDeliveredIsTheOnlyOneSentNextTime) {
    sent->store("seed", "x");
    QDir().mkpath(QString::fromStdString(resultDir() + "/BBB.HL7"));
    const CycleSummary summary = runAt(firstPull);
    EXPECT_EQ(summary.written, 2u);
    EXPECT_EQ(summary.notDelivered.count, 1u);
    EXPECT_EQ(summary.notDelivered.firstReason.rfind(
                  "Unable to write BBB.HL7 into " + resultDir() + " (NetworkResult): ", 0),
              0u);
    EXPECT_FALSE(sent->find("BBB"));
    EXPECT_TRUE(lastPull().isZero());

    QDir(QString::fromStdString(resultDir() + "/BBB.HL7")).removeRecursively();
    test::LabInbox lab(resultDir());
    lab.pickUp();
    const CycleSummary next = runAt(secondPull);
    EXPECT_EQ(next.written, 1u);
    EXPECT_EQ(next.unchanged, 2u);
    EXPECT_EQ(lab.pickUp(), 1);
    EXPECT_EQ(lab.messagesOf("BBB").size(), 1u);
    EXPECT_EQ(lastPull(), secondPull);
}

TEST_F(NetworkShareCycleTest, FailedCollectionIsLoggedAndKeepsThePullDate) {
    QFile::remove(QString::fromStdString(practice.folder() + "/mwddf.add"));
    const CycleSummary summary = runAt(firstPull);
    EXPECT_TRUE(summary.listFailed);
    const auto entries = logEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].request, "Get Patient List");
    EXPECT_EQ(entries[0].result, summary.listError);
    EXPECT_NE(entries[0].result.find("mwddf.add"), std::string::npos);
    EXPECT_TRUE(lastPull().isZero());
}

// A full disk in the middle of a first run: the charts already in the lost file must not stay
// remembered as sent, so the next cycle starts over as a first run.
TEST_F(NetworkShareCycleTest, FirstRunFileThatCannotBeCompletedIsStartedOverNextTime) {
    practice.clearRows();
    for (int i = 0; i < 300; ++i)
        addPatient(std::string("P").append(std::to_string(1000 + i)).c_str(), "12 ELM ST");
    write();
    const std::string mount = "mount -t tmpfs -o size=32k tmpfs '" + resultDir() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    const CycleSummary summary = runAt(firstPull);
    std::system(("umount '" + resultDir() + "'").c_str());
    EXPECT_EQ(summary.notDelivered.count, 300u);
    EXPECT_EQ(summary.notDelivered.firstReason, "Unable to write CPLMPL.HL7 into " + resultDir() +
                                                    " (NetworkResult): No space left on device");
    EXPECT_EQ(logEntries().size(), 1u); // one for the cycle, not one per chart
    EXPECT_TRUE(sent->isEmpty());
    EXPECT_TRUE(lastPull().isZero());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(resultDir() + "/CPLMPL.HL7")));

    EXPECT_EQ(runAt(secondPull).written, 300u);
    EXPECT_EQ(readResult("CPLMPL.HL7").size(), 300 * sent->find("P1000")->size());
}

// A result folder with room for some of a cycle's files: those that fit are delivered and
// recorded, the record of the failure is the folder's, and once the laboratory has taken them the
// next cycle delivers the rest.
TEST_F(NetworkShareCycleTest, FullResultFolderDeliversWhatFitsAndTheRestNextTime) {
    sent->store("seed", "x"); // not a first run
    practice.clearRows();
    for (int i = 0; i < 400; ++i)
        addPatient(std::string("P").append(std::to_string(1000 + i)).c_str(), "12 ELM ST");
    write();
    cycle->setGrouping({.charts = 512, .age = std::chrono::hours(1)}); // one group
    const std::string mount = "mount -t tmpfs -o size=1m tmpfs '" + resultDir() + "' 2>/dev/null";
    if (::geteuid() != 0 || std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    struct Unmount {
        std::string dir;
        ~Unmount() { std::system(("umount '" + dir + "'").c_str()); }
    } unmount{resultDir()};

    const CycleSummary first = runAt(firstPull);
    const auto delivered = resultFiles();
    EXPECT_GT(first.written, 0u);
    EXPECT_LT(first.written, 400u);
    EXPECT_EQ(std::size_t(delivered.size()), first.written);
    EXPECT_EQ(first.notDelivered.count, 400 - first.written);
    EXPECT_TRUE(first.halted);
    std::size_t exported = 0;
    for (const auto& e : logEntries()) {
        if (e.result != "Demographics Exported Successfully") {
            EXPECT_EQ(e.request, "Result Folder");
            EXPECT_NE(
                e.result.find(" into " + resultDir() + " (NetworkResult): No space left on device"),
                std::string::npos)
                << e.result;
            continue;
        }
        ++exported;
        EXPECT_TRUE(delivered.contains(QString::fromStdString(e.request + ".HL7"))) << e.request;
        EXPECT_EQ(*sent->find(e.request), readResult((e.request + ".HL7").c_str()));
    }
    EXPECT_EQ(exported, first.written);
    EXPECT_EQ(logEntries().size(), exported + 1);
    EXPECT_TRUE(lastPull().isZero());

    test::LabInbox lab(resultDir());
    lab.pickUp();
    const CycleSummary next = runAt(secondPull);
    EXPECT_EQ(next.written, 400 - first.written);
    EXPECT_EQ(next.unchanged, first.written);
    lab.pickUp();
    EXPECT_EQ(lab.charts().size(), 400u);
    EXPECT_TRUE(lab.problems().empty());
    EXPECT_EQ(lastPull(), secondPull);
}

// A file still waiting for the laboratory is not replaced by another chart's file of the same
// name: the first run's file by a chart numbered like it, one chart's file by a chart that
// differs by a leading blank or, on a Windows share, by letter case. The later chart is neither
// written nor recorded as sent until the laboratory has taken the file.
TEST_F(NetworkShareCycleTest, WaitingFileOfAnotherChartIsNotReplaced) {
    const struct {
        const char* name;
        std::vector<const char*> earlier;
        bool firstRun;
        const char* later;
    } cases[] = {
        {"the first run's file and CPLMPL", {"AAA", "BBB", "CCC"}, true, "CPLMPL"},
        {"the first run's file and cplmpl", {"AAA", "BBB", "CCC"}, true, "cplmpl"},
        {"a leading blank", {" BROWN01"}, false, "BROWN01"},
        {"letter case", {"abc"}, false, "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver(c.firstRun);
        practice.clearRows();
        for (const char* chart : c.earlier)
            addPatient(chart, "1 MAIN ST");
        practice.writeTables();
        ASSERT_EQ(runAt(firstPull).written, c.earlier.size());
        ASSERT_EQ(resultFiles().size(), 1);
        const QString waiting = resultFiles().front();
        const std::string before = readResult(waiting.toUtf8().constData());

        addPatient(c.later, "2 NEW RD", {2020, 1, 1, 9});
        practice.writeTables();
        const CycleSummary held = runAt(secondPull);
        EXPECT_EQ(held.written, 0u);
        EXPECT_EQ(held.notDelivered.count, 1u);
        EXPECT_NE(held.notDelivered.firstReason.find(waiting.toStdString() + " still waits"),
                  std::string::npos)
            << held.notDelivered.firstReason;
        EXPECT_EQ(resultFiles(), QStringList{waiting});
        EXPECT_EQ(readResult(waiting.toUtf8().constData()), before);
        EXPECT_FALSE(sent->find(c.later));
        for (const auto& e : logEntries())
            EXPECT_FALSE(e.request == c.later && e.result == "Demographics Exported Successfully");
        EXPECT_EQ(lastPull(), firstPull);

        test::LabInbox lab(resultDir());
        EXPECT_EQ(lab.pickUp(), 1);
        const LocalDateTime third{2020, 1, 3};
        EXPECT_EQ(runAt(third).written, 1u);
        EXPECT_EQ(lab.pickUp(), 1);
        std::set<std::string> everyone(c.earlier.begin(), c.earlier.end());
        everyone.insert(c.later);
        EXPECT_EQ(lab.charts(), everyone);
        EXPECT_TRUE(lab.problems().empty()) << lab.problems().front();
        EXPECT_TRUE(sent->find(c.later));
        EXPECT_EQ(lastPull(), third);
    }
}

// A chart number is never allowed to name a file outside the result folder.
TEST_F(NetworkShareCycleTest, UnsafeChartNumbersAreLoggedNotWritten) {
    sent->store("seed", "x"); // not a first run
    practice.clearRows();
    for (const char* chart : {"../EVIL", "A/B", "..", "OK"})
        addPatient(chart, "1 MAIN ST");
    write();

    const CycleSummary summary = runAt(firstPull);
    EXPECT_EQ(summary.written, 1u);
    EXPECT_EQ(summary.failed(), 3u);
    EXPECT_EQ(resultFiles(), QStringList{"OK.HL7"});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(practice.root() + "/EVIL.HL7")));
    int invalid = 0;
    for (const auto& e : logEntries())
        invalid += e.result == "Invalid chart number for a file name";
    EXPECT_EQ(invalid, 3);
    EXPECT_FALSE(sent->find("../EVIL"));
}

// Medisoft's chart numbers are Windows-1252 bytes; each keeps a file of its own, named as the
// laboratory sees it on a Windows share, and a result folder named in those bytes works too.
TEST_F(NetworkShareCycleTest, Windows1252ChartNumbersAndFoldersKeepTheirIdentity) {
    practice.clearRows();
    for (const char* chart : {"M\xDCLZO000", "M\xC4LZO000", "M\xD6LZO000", "M\x81LZO000"})
        addPatient(chart, "1 MAIN ST");
    const std::string folder = practice.root() + "/Ergebnis \xDC";
    settings = practice.write("TransferType=Network\nNetworkResult=" + folder + "\n");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    sent->store("seed", "x"); // not a first run

    const CycleSummary summary = runAt(firstPull);
    EXPECT_EQ(summary.written, 3u);
    EXPECT_EQ(summary.badName.count, 1u);
    test::LabInbox lab(folder);
    EXPECT_EQ(lab.pickUp(), 3);
    EXPECT_TRUE(lab.problems().empty()) << lab.problems().front();
    for (const char* chart : {"M\xDCLZO000", "M\xC4LZO000", "M\xD6LZO000"})
        EXPECT_EQ(lab.messagesOf(chart).size(), 1u) << chart;
    EXPECT_FALSE(sent->find("M\x81LZO000"));
    EXPECT_EQ(lastPull(), firstPull);    // a chart number that can name no file is a data fault
    std::filesystem::remove_all(folder); // QTemporaryDir cannot remove a name that is not UTF-8
}

// On a Windows share "abc.HL7" and "ABC.HL7" are one file: the second chart waits a cycle
// instead of replacing the first before the laboratory picked it up.
TEST_F(NetworkShareCycleTest, ChartsWhoseFileNamesDifferOnlyInCaseAreSentInTurn) {
    practice.clearRows();
    addPatient("abc", "1 MAIN ST");
    addPatient("ABC", "2 MAIN ST");
    write();
    sent->store("seed", "x");
    test::LabInbox lab(resultDir());

    const CycleSummary first = runAt(firstPull);
    EXPECT_EQ(first.written, 1u);
    EXPECT_EQ(first.notDelivered.count, 1u);
    EXPECT_EQ(lab.pickUp(), 1);
    EXPECT_TRUE(lastPull().isZero());

    EXPECT_EQ(runAt(secondPull).written, 1u);
    EXPECT_EQ(lab.pickUp(), 1);
    EXPECT_EQ(lab.charts(), (std::set<std::string>{"ABC", "abc"}));
    EXPECT_EQ(lastPull(), secondPull);
}

// Another process's cycle holds the tables: this one does nothing at all.
TEST_F(NetworkShareCycleTest, CycleWaitsWhileAnotherHoldsTheLock) {
    {
        const auto other =
            platform::LockFile::tryAcquire(NetworkShareCycle::lockPathBeside(settings));
        ASSERT_TRUE(other);
        const CycleSummary summary = runAt(firstPull);
        EXPECT_TRUE(summary.skipped);
        EXPECT_EQ(summary.collected, 0u);
        EXPECT_TRUE(resultFiles().isEmpty());
        EXPECT_TRUE(logEntries().empty());
        EXPECT_TRUE(lastPull().isZero());
    }
    EXPECT_EQ(runAt(firstPull).written, 3u); // released with its holder
}

// The workstation's clock ahead for a cycle, the editing workstation's clock behind ours, and
// daylight saving falling back: an edit made after one cycle is still collected by the next,
// and no unchanged chart is written again.
TEST_F(NetworkShareCycleTest, ClockSkewAndStepsBackLoseNoEdit) {
    const struct {
        const char* name;
        LocalDateTime skewed, edit, next; // our clock at a cycle, the edit's stamp, the next cycle
    } cases[] = {
        {"ten minutes fast, then set right",
         {2020, 1, 1, 8, 10},
         {2020, 1, 1, 8, 1},
         {2020, 1, 1, 8, 2, 30}},
        {"edit stamped 60 s before the pull date",
         {2020, 1, 1, 8, 0},
         {2020, 1, 1, 7, 59},
         {2020, 1, 1, 8, 2, 30}},
        {"daylight saving falls back",
         {2020, 11, 1, 1, 59},
         {2020, 11, 1, 1, 30},
         {2020, 11, 1, 1, 32}},
        {"a year fast, then set right",
         {2021, 1, 1, 8, 0},
         {2020, 1, 1, 8, 1},
         {2020, 1, 1, 8, 2, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        practice.clearRows();
        addPatient("AAA", "12 ELM ST");
        addPatient("BBB", "1 OAK AVE");
        addPatient("CCC", "9 PINE CT");
        practice.writeTables();
        sent->clear();
        SettingsFile(settings).writeDateTime("Options", "Last Pull Date", LocalDateTime::zero());
        test::LabInbox lab(resultDir());
        ASSERT_EQ(runAt({2019, 6, 1}).written, 3u);
        lab.pickUp();

        EXPECT_EQ(runAt(c.skewed).written, 0u);
        practice.clearRows();
        addPatient("AAA", "12 ELM ST");
        addPatient("BBB", "5 NEW RD", c.edit);
        addPatient("CCC", "9 PINE CT");
        practice.writeTables();
        const CycleSummary next = runAt(c.next);
        EXPECT_EQ(next.written, 1u);
        EXPECT_EQ(lab.pickUp(), 1);
        EXPECT_EQ(lab.messagesOf("BBB").size(), 2u);
        EXPECT_NE(lab.messagesOf("BBB").back().find("5 NEW RD"), std::string::npos);
        EXPECT_EQ(lastPull(), c.next);

        EXPECT_EQ(runAt(c.next.plusSeconds(150)).written, 0u);
        EXPECT_EQ(lab.pickUp(), 0);
    }
}

// DataPath set to another practice in the middle of a cycle: the open tables are no longer the
// practice the settings name, so the cycle ends as for an unreadable practice, and the next cycle
// is a first run of the new one. Set while the chart list is read, no message may come from the
// other practice for this practice's list.
struct DataPathChange {
    const char* name;
    int atCall; // keepGoing's call: one per selected row (three), then one before each chart
    std::size_t written;
    const char* haltedAt;
    QStringList filesAfterTheNextCycle;
};

class DataPathChangedMidCycle : public NetworkShareCycleTest,
                                public ::testing::WithParamInterface<DataPathChange> {};

TEST_P(DataPathChangedMidCycle, EndsTheCycleAndTheNextCycleReadsTheNewPractice) {
    const DataPathChange& c = GetParam();
    sent->store("seed", "x"); // not a first run
    test::PracticeBuilder other;
    other.patient({{"Chart Number", text("ZZZ")},
                   {"Patient Type", text("Patient")},
                   {"Date Modified", ads::Value::ofTimestamp({2019, 1, 1})}});
    other.write();
    int asked = 0;
    const CycleSummary summary = runAt(firstPull, [&] {
        if (++asked == c.atCall)
            SettingsFile(settings).writeString("Options", "DataPath", other.folder());
        return true;
    });
    EXPECT_TRUE(summary.halted);
    EXPECT_EQ(summary.written, c.written);
    EXPECT_EQ(summary.notRead.count, 3 - c.written);
    const auto entries = logEntries();
    ASSERT_EQ(entries.size(), c.written + 1);
    EXPECT_EQ(entries.back().request, c.haltedAt);
    EXPECT_EQ(entries.back().result.rfind("DataPath changed from " + practice.folder() + "/ to " +
                                              other.folder() + "/ while the practice was read",
                                          0),
              0u)
        << entries.back().result;
    EXPECT_TRUE(lastPull().isZero());

    const CycleSummary next = runAt(secondPull);
    EXPECT_EQ(next.collected, 1u);
    EXPECT_EQ(next.written, 1u);
    EXPECT_EQ(resultFiles(), c.filesAfterTheNextCycle);
}

INSTANTIATE_TEST_SUITE_P(
    NetworkShareCycle, DataPathChangedMidCycle,
    ::testing::Values(DataPathChange{"WhileTheChartListIsRead", 3, 0, "AAA", {"CPLMPL.HL7"}},
                      DataPathChange{
                          "BeforeTheSecondChart", 5, 1, "BBB", {"AAA.HL7", "CPLMPL.HL7"}}),
    [](const ::testing::TestParamInfo<DataPathChange>& info) { return info.param.name; });

// DataPath set by hand to another practice, as the service is set up: the sent data is the old
// practice's, so the next cycle is a first run of the new one whose file holds every patient, and
// one record says why. The other practice uses the chart number AAA for another patient.
class PracticeChangedByHand : public NetworkShareCycleTest {
protected:
    void SetUp() override {
        NetworkShareCycleTest::SetUp();
        for (const auto& [chart, street] :
             {std::pair{"AAA", "7 BAY RD"}, {"DDD", "3 FIR LN"}, {"EEE", "4 ASH WAY"}})
            other.patient({{"Chart Number", text(chart)},
                           {"Last Name", text("ROE")},
                           {"Street 1", text(street)},
                           {"Patient Type", text("Patient")},
                           {"Date Modified", ads::Value::ofTimestamp({2019, 1, 1})}});
        other.write();
        ASSERT_EQ(runAt(firstPull).written, 3u); // the old practice's first run
        QFile::remove(QString::fromStdString(resultDir() + "/CPLMPL.HL7"));
        log->deleteAllRecords();
    }

    void setDataPath(const std::string& path) {
        SettingsFile(settings).writeString("Options", "DataPath", path);
    }

    std::set<std::string> remembered() const {
        std::set<std::string> charts;
        dbase::Table table(DbfSentDataTable::pathBeside(settings), dbase::Access::Shared);
        table.forEach([&charts](const dbase::Record& record) {
            charts.insert(record.values[0]);
            return true;
        });
        return charts;
    }

    std::size_t whyRecords() {
        std::size_t count = 0;
        for (const auto& e : logEntries())
            if (e.request == "Practice Changed") {
                EXPECT_EQ(e.result, "DataPath names " + other.folder() +
                                        ", another practice than " + practice.folder() +
                                        " whose patients were sent: the sent data was cleared, "
                                        "and every patient is sent as on a first run");
                ++count;
            }
        return count;
    }

    // Runs a cycle in a child process that dies at hook's moment; false when it did not get there.
    bool cycleKilledAt(const std::function<void(TransferLog&, SentDataTable&)>& hook) {
        // Emptied there, the table may be open nowhere else.
        cycle.reset();
        sent.reset();
        const pid_t pid = ::fork();
        if (pid == 0) {
            DbfTransferLog childLog(DbfTransferLog::pathBeside(settings));
            DbfSentDataTable childSent(DbfSentDataTable::pathBeside(settings));
            hook(childLog, childSent);
            ::_exit(0); // the hook did not kill it
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        sent = std::make_unique<DbfSentDataTable>(DbfSentDataTable::pathBeside(settings));
        cycle = std::make_unique<NetworkShareCycle>(settings, *log, *sent, clock);
        return WIFEXITED(status) && WEXITSTATUS(status) == kKilled;
    }

public:
    static constexpr int kKilled = 9;

protected:
    test::PracticeBuilder other;
};

// The real table, but for what clear() does.
struct SentDataClearedBy : SentDataTable {
    SentDataClearedBy(SentDataTable& real, std::function<void(SentDataTable&)> clearing)
        : real(real), clearing(std::move(clearing)) {}
    bool isEmpty() override { return real.isEmpty(); }
    std::optional<std::string> find(const std::string& chart) override { return real.find(chart); }
    void storeAll(const std::vector<SentMessage>& sent) override { real.storeAll(sent); }
    void clear() override { clearing(real); }
    SentDataTable& real;
    std::function<void(SentDataTable&)> clearing;
};
// The real log, whose process dies once the record that says why is written.
struct DyingLog : TransferLog {
    explicit DyingLog(TransferLog& real) : real(real) {}
    void appendLogRecords(const std::vector<LogRecord>& records) override {
        real.appendLogRecords(records);
        if (records.front().request == "Practice Changed")
            ::_exit(PracticeChangedByHand::kKilled);
    }
    TransferLog& real;
};

TEST_F(PracticeChangedByHand, NextCycleIsAFirstRunOfTheNewPractice) {
    const struct {
        const char* name;
        std::function<void(TransferLog&, SentDataTable&)> killedCycle; // none: not killed
        std::size_t whyRecords;
    } cases[] = {
        {"a cycle", {}, 1},
        {"killed after emptying the table",
         [&](TransferLog& log, SentDataTable& sent) {
             SentDataClearedBy dying(sent, [](SentDataTable& real) {
                 real.clear();
                 ::_exit(PracticeChangedByHand::kKilled);
             });
             NetworkShareCycle(settings, log, dying, clock).runCycle();
         },
         1},
        {"killed after its record",
         [&](TransferLog& log, SentDataTable& sent) {
             DyingLog dying(log);
             NetworkShareCycle(settings, dying, sent, clock).runCycle();
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setDataPath(other.folder());
        if (c.killedCycle) {
            clock.set(secondPull);
            ASSERT_TRUE(cycleKilledAt(c.killedCycle));
            EXPECT_TRUE(resultFiles().isEmpty());
        }
        const CycleSummary summary = runAt(secondPull);
        EXPECT_EQ(summary.collected, 3u);
        EXPECT_EQ(summary.written, 3u);
        EXPECT_TRUE(summary.cycleError.empty()) << summary.cycleError;
        ASSERT_EQ(resultFiles(), QStringList{"CPLMPL.HL7"});
        const std::string file = readResult("CPLMPL.HL7");
        for (const char* part : {"PID|1||AAA^", "7 BAY RD", "PID|1||DDD^", "PID|1||EEE^"})
            EXPECT_NE(file.find(part), std::string::npos) << part;
        EXPECT_EQ(file.find("12 ELM ST"), std::string::npos);
        EXPECT_EQ(remembered(), (std::set<std::string>{"AAA", "DDD", "EEE"}));
        EXPECT_EQ(*sent->find("AAA"), file.substr(0, sent->find("AAA")->size()));
        EXPECT_EQ(whyRecords(), c.whyRecords);
        EXPECT_EQ(lastPull(), secondPull);

        // The new practice's changes follow as files of their own.
        EXPECT_EQ(runAt(secondPull.plusSeconds(150)).written, 0u);
        EXPECT_EQ(whyRecords(), c.whyRecords);

        // Back to the first practice for the next case, which starts with its sent data.
        QFile::remove(QString::fromStdString(resultDir() + "/CPLMPL.HL7"));
        setDataPath(practice.folder());
        ASSERT_EQ(runAt(firstPull).written, 3u);
        QFile::remove(QString::fromStdString(resultDir() + "/CPLMPL.HL7"));
        log->deleteAllRecords();
    }
}

// The same folder named another way, or a table from before the practice was noted, starts
// nothing again: only the chart that changed is sent.
TEST_F(PracticeChangedByHand, SameFolderOrNoNoteKeepsTheSentData) {
    const std::string folder = practice.folder(), link = practice.root() + "/linked";
    std::filesystem::create_directory_symlink(folder, link);
    const std::string note = practice.root() + "/ZAVPatData.practice";
    const struct {
        const char* name;
        std::string dataPath;
        bool withoutNote;
    } cases[] = {
        {"a trailing separator", folder + "/", false},
        {"a detour through ..", folder + "/../" + platform::fileNameOf(folder), false},
        {"a symbolic link", link, false},
        {"a table without a note", folder, true},
    };
    LocalDateTime at = secondPull;
    int moves = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setDataPath(c.dataPath);
        if (c.withoutNote) {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(note)));
        }
        practice.clearRows();
        addPatient("AAA", "12 ELM ST");
        addPatient("BBB", (std::to_string(++moves) + " OAK AVE").c_str(), at.plusSeconds(-60));
        addPatient("CCC", "9 PINE CT");
        practice.writeTables();
        const CycleSummary summary = runAt(at);
        EXPECT_EQ(summary.written, 1u);
        EXPECT_EQ(resultFiles(), QStringList{"BBB.HL7"});
        EXPECT_EQ(remembered(), (std::set<std::string>{"AAA", "BBB", "CCC"}));
        EXPECT_EQ(whyRecords(), 0u);
        EXPECT_EQ(lastPull(), at);
        QFile::remove(QString::fromStdString(resultDir() + "/BBB.HL7"));
        at = at.plusSeconds(150);
    }
    // The note made for the table without one names the practice, so a change is noticed.
    std::ifstream in(note);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("DataPath=" + folder + "\n"), std::string::npos) << text;
    setDataPath(other.folder());
    EXPECT_EQ(runAt(at).written, 3u);
    EXPECT_EQ(resultFiles(), QStringList{"CPLMPL.HL7"});
    EXPECT_EQ(whyRecords(), 1u);
}

// The table cannot be emptied (another program holds it): no cycle runs on the old practice's
// sent data, and the next one starts again.
TEST_F(PracticeChangedByHand, TableThatCannotBeEmptiedSendsNothing) {
    SentDataClearedBy held(
        *sent, [](SentDataTable&) { throw Error("ZAVPatData.dbf is held by another program"); });
    setDataPath(other.folder());
    const CycleSummary summary = NetworkShareCycle(settings, *log, held, clock).runCycle();
    EXPECT_EQ(summary.cycleError, "ZAVPatData.dbf is held by another program");
    EXPECT_EQ(summary.written, 0u);
    EXPECT_TRUE(resultFiles().isEmpty());
    EXPECT_EQ(remembered(), (std::set<std::string>{"AAA", "BBB", "CCC"}));
    EXPECT_EQ(lastPull(), firstPull);

    EXPECT_EQ(runAt(secondPull).written, 3u);
    EXPECT_EQ(resultFiles(), QStringList{"CPLMPL.HL7"});
    EXPECT_EQ(remembered(), (std::set<std::string>{"AAA", "DDD", "EEE"}));
}

// A resend after the change sends nothing before the new practice's first run.
TEST_F(PracticeChangedByHand, ResendWaitsForTheFirstRun) {
    setDataPath(other.folder());
    const CycleSummary summary = cycle->resend({"DDD"});
    EXPECT_NE(summary.cycleError.find("no cycle has sent the practice yet"), std::string::npos)
        << summary.cycleError;
    EXPECT_TRUE(resultFiles().isEmpty());
    EXPECT_TRUE(remembered().empty());
    EXPECT_EQ(whyRecords(), 1u);
    EXPECT_EQ(runAt(secondPull).written, 3u);
    EXPECT_EQ(resultFiles(), QStringList{"CPLMPL.HL7"});
}

TEST(NetworkShareCycleSelection, StartsAnHourBeforeTheEarlierOfPullDateAndStart) {
    const LocalDateTime pull{2020, 1, 1, 8, 0}, later{2020, 1, 1, 8, 2, 30};
    EXPECT_EQ(NetworkShareCycle::selectionStart(pull, later), (LocalDateTime{2020, 1, 1, 7, 0}));
    EXPECT_EQ(NetworkShareCycle::selectionStart(later, pull), (LocalDateTime{2020, 1, 1, 7, 0}));
    EXPECT_TRUE(NetworkShareCycle::selectionStart(LocalDateTime::zero(), pull).isZero());
}

// The practice folder unreachable for a moment in the middle of a cycle: what was delivered
// before stays recorded, one record tells why the cycle ended, the rest waits with the pull date.
TEST_F(NetworkShareCycleTest, PracticeUnreadableMidCycleEndsItAndKeepsTheRestForLater) {
    sent->store("seed", "x"); // not a first run
    const std::string folder = practice.folder(), away = practice.root() + "/away";
    // The open practice is looked for before every chart.
    cycle->setPracticeLookEvery(std::chrono::steady_clock::duration::zero());
    int asked = 0;
    const CycleSummary summary = runAt(firstPull, [&] {
        if (++asked == 3 + 2) // three selected rows, then before the second chart
            std::filesystem::rename(folder, away);
        return true;
    });
    std::filesystem::rename(away, folder);
    EXPECT_TRUE(summary.halted);
    EXPECT_EQ(summary.written, 1u);
    EXPECT_EQ(summary.notRead.count, 2u);
    EXPECT_EQ(summary.notBuilt.count, 0u);
    const auto entries = logEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].request, "AAA");
    EXPECT_EQ(entries[0].result, "Demographics Exported Successfully");
    EXPECT_EQ(entries[1].request, "BBB");
    EXPECT_NE(entries[1].result.find("(the cycle stopped; 2 charts wait for the next one)"),
              std::string::npos)
        << entries[1].result;
    EXPECT_TRUE(lastPull().isZero());
    EXPECT_TRUE(sent->find("AAA"));

    test::LabInbox lab(resultDir());
    lab.pickUp();
    const CycleSummary next = runAt(secondPull);
    EXPECT_EQ(next.written, 2u);
    EXPECT_EQ(next.unchanged, 1u);
    lab.pickUp();
    EXPECT_EQ(lab.charts(), (std::set<std::string>{"AAA", "BBB", "CCC"}));
    EXPECT_EQ(lastPull(), secondPull);
}

// Control IDs that cannot be reserved are no fault of any patient: the cycle keeps them all.
TEST_F(NetworkShareCycleTest, ControlIdMarkThatCannotBeReservedKeepsEveryChart) {
    const std::string mark = practice.root() + "/ControlId.mark";
    std::filesystem::remove(mark);
    std::filesystem::create_directory(mark);
    const CycleSummary summary = runAt(firstPull);
    std::filesystem::remove(mark);
    EXPECT_TRUE(summary.halted);
    EXPECT_EQ(summary.notRead.count, 3u);
    EXPECT_EQ(summary.notBuilt.count, 0u);
    EXPECT_NE(summary.notRead.firstReason.find("ControlId.mark"), std::string::npos)
        << summary.notRead.firstReason;
    EXPECT_EQ(logEntries().size(), 1u);
    EXPECT_TRUE(lastPull().isZero());
}

// Another program saves the settings file in place while a cycle runs: for a moment it is empty.
// The cycle waits for it rather than fail a chart.
TEST_F(NetworkShareCycleTest, SettingsFileSavedInPlaceMidCycleFailsNoChart) {
    sent->store("seed", "x");
    const std::string content = [&] {
        std::ifstream in(settings, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    }();
    std::thread saver;
    int asked = 0;
    const CycleSummary summary = runAt(firstPull, [&] {
        if (++asked == 3 + 2) {
            std::ofstream(settings, std::ios::binary | std::ios::trunc).flush();
            saver = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::ofstream(settings, std::ios::binary | std::ios::trunc) << content;
            });
        }
        return true;
    });
    saver.join();
    EXPECT_EQ(summary.failed(), 0u);
    EXPECT_EQ(summary.written, 3u);
    EXPECT_EQ(lastPull(), firstPull);
}

// Stands in for a sent-data table that takes no records (read-only for the program).
class RefusingSentData : public SentDataTable {
public:
    explicit RefusingSentData(SentDataTable& table) : table_(table) {}
    bool isEmpty() override { return table_.isEmpty(); }
    std::optional<std::string> find(const std::string& chart) override {
        return table_.find(chart);
    }
    void storeAll(const std::vector<SentMessage>& sent) override {
        if (refusing)
            throw Error("ZAVPatData.dbf: Read-only file system");
        table_.storeAll(sent);
    }
    void clear() override { table_.clear(); }
    bool refusing = true;

private:
    SentDataTable& table_;
};

// Records that cannot be stored hold the pull date: a first run is done again as a first run,
// whose file holds every patient, and a later chart is sent again.
TEST_F(NetworkShareCycleTest, RecordsThatCannotBeStoredHoldThePullDate) {
    RefusingSentData refusing(*sent);
    NetworkShareCycle refused(settings, *log, refusing, clock);
    test::LabInbox lab(resultDir());
    CycleSummary summary = refused.runCycle();
    EXPECT_EQ(summary.notRecorded.count, 3u);
    EXPECT_EQ(lab.pickUp(), 1);
    EXPECT_TRUE(sent->isEmpty());
    EXPECT_TRUE(lastPull().isZero());

    refusing.refusing = false;
    clock.set(secondPull);
    summary = refused.runCycle();
    EXPECT_EQ(summary.written, 3u);
    EXPECT_EQ(resultFiles(), QStringList{"CPLMPL.HL7"}); // a first run again, with everyone
    EXPECT_EQ(lab.pickUp(), 1);
    EXPECT_EQ(lastPull(), secondPull);

    // A later chart whose record is refused is sent again by the next cycle.
    practice.clearRows();
    addPatient("AAA", "12 ELM ST");
    addPatient("BBB", "7 NEW RD", {2020, 1, 2, 9});
    addPatient("CCC", "9 PINE CT");
    practice.writeTables();
    refusing.refusing = true;
    clock.set({2020, 1, 3});
    EXPECT_EQ(refused.runCycle().notRecorded.count, 1u);
    EXPECT_EQ(lastPull(), secondPull);
    refusing.refusing = false;
    clock.set({2020, 1, 4});
    EXPECT_EQ(refused.runCycle().written, 1u);
    EXPECT_EQ(lab.pickUp(), 1); // the second BBB.HL7 replaced the first
    EXPECT_EQ(lab.messagesOf("BBB").size(), 3u);
    EXPECT_NE(lab.messagesOf("BBB").back().find("7 NEW RD"), std::string::npos);
    EXPECT_EQ(lastPull(), (LocalDateTime{2020, 1, 4}));
}

TEST(DbfSentDataTableTest, StoreAllReplacesAddsAndKeepsTheLastMessageOfAChartNamedTwice) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/ZAVPatData.dbf";
    dbase::createSentDataTable(path);
    DbfSentDataTable sent(path);
    sent.store("AAA", "old A");
    sent.storeAll({{"AAA", "new A"}, {"BBB", "first B"}, {"CCC", "C"}, {"BBB", "last B"}});
    EXPECT_EQ(sent.find("AAA"), "new A");
    EXPECT_EQ(sent.find("BBB"), "last B");
    EXPECT_EQ(sent.find("CCC"), "C");
    EXPECT_EQ(dbase::Table(path, dbase::Access::Shared).recordCount(), 3u);
}

// Each chart sent again leaves its old message's blocks behind in ZAVPatData.fpt; they are given
// back, so the file stays within twice what the last messages take, and another program that has
// the table open reads the last messages all along.
TEST(DbfSentDataTableTest, ChartsSentOverAndOverKeepTheMemoFileBounded) {
    constexpr int kCharts = 100, kResends = 50;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/ZAVPatData.dbf";
    dbase::createSentDataTable(path);
    DbfSentDataTable sent(path), other(path);
    std::vector<std::string> charts, messages(kCharts);
    for (int c = 0; c < kCharts; ++c)
        charts.push_back("C" + std::to_string(c));
    const std::string memoPath = dir.path().toStdString() + "/ZAVPatData.fpt";
    for (int round = 0; round <= kResends; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<SentDataTable::SentMessage> batch;
        std::uintmax_t live = 512; // the memo file header, then each message in 64-byte blocks
        for (int c = 0; c < kCharts; ++c) {
            const std::size_t size = 600 + std::size_t(c * 37 + round * 101) % 2000;
            messages[c] = "MSH|" + std::to_string(round) + "\rPID|1||" + charts[c] + "|" +
                          std::string(size, char('A' + round % 26)) + "\r";
            batch.push_back({charts[c], messages[c]});
            live += (8 + messages[c].size() + 63) / 64 * 64;
        }
        sent.storeAll(batch);
        EXPECT_LE(std::filesystem::file_size(memoPath), 2 * live);
        for (int c = round % 10; c < kCharts; c += 10)
            EXPECT_EQ(other.find(charts[c]), messages[c]) << charts[c];
    }
    for (int c = 0; c < kCharts; ++c)
        EXPECT_EQ(DbfSentDataTable(path).find(charts[c]), messages[c]) << charts[c];
}

// Emptying a table closes it and opens it again. When that fails (here its memo header was
// damaged meanwhile), every later use fails with the reason, and works again once the file is
// repaired.
TEST(DbfTablesEmptied, ATableThatCannotBeOpenedAgainFailsEachUseUntilRepaired) {
    struct Operations {
        std::function<void()> empty, use;
    };
    struct Case {
        const char* memo;
        std::size_t blockSizeAt; // in the memo header
        std::function<Operations(const std::string& folder)> open;
    };
    const Case cases[] = {
        {"log.dbt", 20,
         [](const std::string& folder) {
             dbase::createLogTable(folder + "/log.dbf");
             auto log = std::make_shared<DbfTransferLog>(folder + "/log.dbf");
             return Operations{[log] { log->deleteAllRecords(); },
                               [log] { log->appendLogRecord("Network", "req", "res", "A", "ok"); }};
         }},
        {"ZAVPatData.fpt", 6,
         [](const std::string& folder) {
             dbase::createSentDataTable(folder + "/ZAVPatData.dbf");
             auto sent = std::make_shared<DbfSentDataTable>(folder + "/ZAVPatData.dbf");
             return Operations{[sent] { sent->clearSentData(); },
                               [sent] { sent->store("AAA", "A"); }};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memo);
        QTemporaryDir dir;
        const Operations table = c.open(dir.path().toStdString());
        table.use();
        const std::string memo = dir.path().toStdString() + "/" + c.memo;
        const auto setBlockSize = [&](const std::string& bytes) {
            std::fstream file(memo, std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(std::streamoff(c.blockSizeAt));
            file.write(bytes.data(), std::streamsize(bytes.size()));
        };
        const auto failsNamingTheMemo = [&](const std::function<void()>& operation) {
            try {
                operation();
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(memo + ": memo block size 0"),
                          std::string::npos)
                    << e.what();
            }
        };
        std::string intact(2, '\0');
        std::ifstream(memo, std::ios::binary)
            .seekg(std::streamoff(c.blockSizeAt))
            .read(intact.data(), 2);
        setBlockSize(std::string(2, '\0'));
        failsNamingTheMemo(table.empty);
        failsNamingTheMemo(table.use);
        failsNamingTheMemo(table.empty);
        setBlockSize(intact);
        EXPECT_NO_THROW(table.use());
        EXPECT_NO_THROW(table.empty());
    }
}

} // namespace
} // namespace quillory
