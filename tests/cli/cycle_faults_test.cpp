// The network-share cycle under faults, run as the real program: killed at random moments, a
// result disk that fills up and is freed, and two cycles started at once. After each fault the
// laboratory's side (LabInbox) picks up what was delivered. A chart recorded as sent must have
// arrived whole, and in the end every patient's current message must have arrived.

#include "channels/DbfSentDataTable.h"
#include "channels/NetworkShareCycle.h"
#include "cli/CycleReport.h"
#include "cli/StopSignal.h"
#include "log/DbfTransferLog.h"
#include "platform/File.h"
#include "platform/dbase/FileLock.h"
#include "platform/dbase/Table.h"
#include "platform/time/SystemClock.h"
#include "practice/PracticeData.h"
#include "support/CliRunner.h"
#include "support/LabInbox.h"
#include "support/PracticeBuilder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillory {
namespace {

using test::text;

std::string afterHeader(const std::string& message) {
    return message.substr(message.find('\r') + 1);
}

class CycleFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(results().c_str(), 0755);
        settings = practice.write("TransferType=Network\nNetworkResult=" + results() + "\n");
        ASSERT_EQ(test::runCli({"--settings", settings, "init-tables"}).code, 0);
    }

    std::string results() const { return practice.root() + "/results"; }

    // Patients P0000 onwards, all modified long ago.
    void addPatients(int count) {
        for (int i = 0; i < count; ++i)
            streets.push_back({std::to_string(i) + " ELM ST", test::stamp(2020, 1, 1)});
        writePatients();
    }

    // A day's work at the front desk: every patient whose number leaves the remainder `from`
    // when divided by `every` moves house and is stamped as modified now.
    void movePatients(int every, int from, const std::string& street) {
        const ads::Value now = ads::Value::ofTimestamp(platform::SystemClock().now());
        for (std::size_t i = 0; i < streets.size(); ++i)
            if (int(i) % every == from)
                streets[i] = {std::to_string(i) + " " + street, now};
        writePatients();
    }

    static std::string chartOf(std::size_t i) {
        char chart[32];
        std::snprintf(chart, sizeof chart, "P%04zu", i);
        return chart;
    }

    void writePatients() {
        practice.clearRows();
        for (std::size_t i = 0; i < streets.size(); ++i)
            practice.patient({{"Chart Number", ads::Value::ofText(chartOf(i))},
                              {"Last Name", text("DOE")},
                              {"Street 1", ads::Value::ofText(streets[i].first)},
                              {"Patient Type", text("Patient")},
                              {"Date Modified", streets[i].second}});
        practice.writeTables();
        rememberCurrentMessages();
    }

    void rememberCurrentMessages() {
        PracticeData data(settings);
        current.clear();
        for (std::size_t i = 0; i < streets.size(); ++i) {
            const std::string chart = chartOf(i);
            const PracticeData::Built built = data.buildMessage(chart);
            ASSERT_TRUE(built.ok()) << built.text;
            const std::string& message = built.text;
            current[chart] = message;
            versions[chart].insert(afterHeader(message));
        }
    }

    struct Child {
        pid_t pid;
        std::string errPath;
    };

    Child startCycle() {
        const std::string errPath =
            practice.root() + "/cycle-" + std::to_string(++started) + ".err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(err, 2);
            ::execl(QUILLORY_CLI_PATH, QUILLORY_CLI_PATH, "--settings", settings.c_str(), "cycle",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return {pid, errPath};
    }

    // Where a child cycle stops itself (SIGSTOP): at the n-th step of that kind, counted from 1.
    struct StopAt {
        NetworkShareCycle::Step step;
        int n;
    };

    // The cycle in a child of this process rather than the program, so that its groups can be
    // set and it can stop itself at a step; SIGTERM stops it as it stops the program. It reports
    // and exits as the program does.
    Child startCycleWith(const NetworkShareCycle::Grouping& grouping,
                         std::optional<StopAt> stopAt = std::nullopt) {
        const std::string errPath =
            practice.root() + "/cycle-" + std::to_string(++started) + ".err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A lock the test holds through a file it opened must not be the child's own too.
            ::close_range(3, ~0U, 0);
            DbfTransferLog log(DbfTransferLog::pathBeside(settings));
            DbfSentDataTable sentData(DbfSentDataTable::pathBeside(settings));
            NetworkShareCycle cycle(settings, log, sentData);
            cycle.setGrouping(grouping);
            int reached = 0;
            cycle.setStepHook([&](NetworkShareCycle::Step step) {
                if (stopAt && step == stopAt->step && ++reached == stopAt->n)
                    ::raise(SIGSTOP);
            });
            const cli::StopSignal stop;
            const CycleSummary summary = cycle.runCycle([&stop] { return !stop.requested(); });
            std::ostringstream out;
            std::ofstream err(errPath);
            const int code = cli::reportCycle(summary, out, err, "quillory-cli cycle: ");
            err.close();
            ::_exit(code);
        }
        return {pid, errPath};
    }

    // Waits until the child has stopped itself. False when it ended before; its exit code is
    // then in code.
    static bool waitUntilStopped(const Child& child, int& code) {
        int status = 0;
        ::waitpid(child.pid, &status, WUNTRACED);
        if (WIFSTOPPED(status))
            return true;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }

    // Kills a child that stopped itself; true when the kill ended it.
    static bool killStopped(const Child& child) {
        ::kill(child.pid, SIGKILL);
        return finish(child) == -1;
    }

    // Files a killed writer left under their temporary names in the result folder.
    std::size_t temporaryFiles() const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(results()))
            count += entry.path().extension() == ".tmp";
        return count;
    }

    // The exit code, or -1 when the child was killed.
    static int finish(const Child& child) {
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string readText(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Kills the child after delay unless it ends before. True when it was killed; otherwise
    // ranFor is how long it ran.
    static bool killAfter(const Child& child, std::chrono::microseconds delay,
                          std::chrono::microseconds& ranFor) {
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        while (std::chrono::steady_clock::now() - start < delay) {
            if (::waitpid(child.pid, &status, WNOHANG) == child.pid) {
                ranFor = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - start);
                return false;
            }
            ::usleep(100);
        }
        ::kill(child.pid, SIGKILL);
        return finish(child) == -1;
    }

    int runCycle(std::string* err = nullptr) {
        const Child child = startCycle();
        const int code = finish(child);
        if (err)
            *err = readText(child.errPath);
        return code;
    }

    // Nothing is remembered or logged as sent that has not arrived, whole.
    void expectRecordsOnlyOfDeliveredMessages() {
        lab.pickUp();
        for (const std::string& problem : lab.problems())
            ADD_FAILURE() << problem;
        for (const std::string& chart : lab.charts())
            for (const std::string& message : lab.messagesOf(chart))
                EXPECT_TRUE(versions[chart].count(afterHeader(message)))
                    << chart << ": a message arrived cut short or garbled";
        std::set<std::string> remembered;
        dbase::Table sent(DbfSentDataTable::pathBeside(settings), dbase::Access::Shared);
        sent.forEach([&](const dbase::Record& record) {
            const std::string& chart = record.values[0];
            EXPECT_TRUE(remembered.insert(chart).second) << chart << " is remembered twice";
            EXPECT_TRUE(lab.hasReceived(chart, record.values[1]))
                << chart << " is remembered as sent but its message never arrived";
            return true;
        });
        const std::set<std::string> arrived = lab.charts();
        DbfTransferLog log(DbfTransferLog::pathBeside(settings));
        log.forEach([&](const DbfTransferLog::Entry& e) {
            if (e.result == "Demographics Exported Successfully") {
                EXPECT_TRUE(arrived.count(e.request))
                    << e.request << " is logged as exported but never arrived";
            }
        });
    }

    // Charts whose current message has arrived but is not remembered as sent: a kill between a
    // group's files and its records. Each with the number of messages of it that arrived.
    std::map<std::string, std::size_t> deliveredButNotRemembered() {
        std::map<std::string, std::string> remembered;
        dbase::Table sent(DbfSentDataTable::pathBeside(settings), dbase::Access::Shared);
        sent.forEach([&](const dbase::Record& record) {
            remembered[record.values[0]] = record.values[1];
            return true;
        });
        std::map<std::string, std::size_t> unrecorded;
        for (const std::string& chart : lab.charts()) {
            const auto it = remembered.find(chart);
            if (lab.hasReceived(chart, current[chart]) &&
                (it == remembered.end() || afterHeader(it->second) != afterHeader(current[chart])))
                unrecorded[chart] = lab.messagesOf(chart).size();
        }
        return unrecorded;
    }

    // Cycles run undisturbed until one succeeds; then every patient's current message is in,
    // and those delivered without their records were sent again.
    void expectEveryPatientDeliveredAfterCalmCycles(
        const std::map<std::string, std::size_t>& unrecorded = {}) {
        int code = -1;
        for (int i = 0; i < 3 && code != 0; ++i)
            code = runCycle();
        EXPECT_EQ(code, 0);
        expectRecordsOnlyOfDeliveredMessages();
        for (const auto& [chart, message] : current)
            EXPECT_TRUE(lab.hasReceived(chart, message)) << chart << " was lost";
        for (const auto& [chart, count] : unrecorded)
            EXPECT_GT(lab.messagesOf(chart).size(), count)
                << chart << " arrived without its records and was not sent again";
    }

    // Every patient changed, the first run long done: a cycle with work for a while.
    void startWithEveryPatientChanged(int patients) {
        addPatients(patients);
        ASSERT_EQ(runCycle(), 0);
        lab.pickUp();
        movePatients(1, 0, "NEW ST");
    }

    test::PracticeBuilder practice;
    std::string settings;
    test::LabInbox lab{practice.root() + "/results"};
    std::vector<std::pair<std::string, ads::Value>> streets; // and when each was modified
    int started = 0;
    std::map<std::string, std::string> current;
    std::map<std::string, std::set<std::string>> versions;
};

// Cycles killed over and over, in turn: while a group's files are still under their temporary
// names, after a group's files are named but before they are recorded (the first run's file
// first), and at a random moment of the program's run. Groups of ten charts; every round after
// the first has a hundred changed charts at least.
TEST_F(CycleFaults, KilledCyclesNeverLoseAPatient) {
    using Step = NetworkShareCycle::Step;
    addPatients(2000);
    std::mt19937 random(7);
    const auto upTo = [&random](int most) {
        return std::uniform_int_distribution<int>(1, most)(random);
    };
    int killedAtRandom = 0;
    std::chrono::microseconds maxDelay(150'000);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0)
            movePatients(20, round % 20, "NEW ST " + std::to_string(round));
        const std::size_t leftoversBefore = temporaryFiles();
        const bool atRandom = round > 0 && round % 3 == 0;
        const bool whileStaging = round % 3 == 1;
        if (atRandom) {
            const Child child = startCycle();
            // The kill falls anywhere in a cycle's run, however fast cycles are on this machine.
            const std::chrono::microseconds delay(
                std::uniform_int_distribution<long>(0, maxDelay.count())(random));
            std::chrono::microseconds ranFor{};
            if (killAfter(child, delay, ranFor))
                ++killedAtRandom;
            else
                maxDelay = std::max(ranFor, std::chrono::microseconds(2000));
        } else {
            const StopAt at = whileStaging ? StopAt{Step::FileStaged, upTo(100)}
                                           : StopAt{Step::GroupNamed, round == 0 ? 1 : upTo(10)};
            const Child child = startCycleWith({.charts = 10, .age = std::chrono::hours(1)}, at);
            int code = 0;
            ASSERT_TRUE(waitUntilStopped(child, code))
                << "the cycle ended (" << code << ") before step " << at.n;
            ASSERT_TRUE(killStopped(child));
            if (whileStaging) {
                EXPECT_GT(temporaryFiles(), leftoversBefore)
                    << "the kill left no group half delivered";
            }
        }
        expectRecordsOnlyOfDeliveredMessages();
        const auto unrecorded = deliveredButNotRemembered();
        if (!atRandom && !whileStaging) {
            EXPECT_EQ(unrecorded.size(), round == 0 ? 2000u : 10u)
                << "the kill did not fall between a group's files and its records";
        }
        if (round % 3 == 2 || !unrecorded.empty())
            expectEveryPatientDeliveredAfterCalmCycles(unrecorded);
    }
    RecordProperty("KilledAtRandom", killedAtRandom);
}

// A cycle killed after a group's files are in place but before its records are written: those
// charts are not remembered, and the next cycle sends them again. All 30 make one group.
TEST_F(CycleFaults, KilledBetweenDeliveryAndRecordsSendsTheGroupAgain) {
    addPatients(60);
    ASSERT_EQ(runCycle(), 0);
    lab.pickUp();
    movePatients(2, 0, "NEW ST");
    {
        // A reader holding the log stops the cycle at its first record, after the files.
        platform::File logFile(DbfTransferLog::pathBeside(settings),
                               platform::File::Mode::ReadWrite);
        dbase::lockByte(logFile, dbase::kDataLockByte, platform::LockKind::Read);
        const Child child = startCycleWith({.charts = 1000, .age = std::chrono::hours(1)});
        int delivered = 0;
        for (int i = 0; i < 1000 && delivered < 30; ++i) {
            ::usleep(10'000);
            delivered = lab.pickUp() + delivered;
        }
        ::kill(child.pid, SIGKILL);
        EXPECT_EQ(finish(child), -1);
        ASSERT_EQ(delivered, 30) << "the cycle did not get as far as its records";
    }
    expectRecordsOnlyOfDeliveredMessages();
    const auto unrecorded = deliveredButNotRemembered();
    EXPECT_EQ(unrecorded.size(), 30u);
    expectEveryPatientDeliveredAfterCalmCycles(unrecorded);
}

// status tells a cycle that still runs from one that was killed, and how many charts each has not
// handled; a stopped one, how many wait. A reader holding the log holds the cycle at the records
// of its first group of ten, mid-way through its thirty charts.
TEST_F(CycleFaults, StatusTellsARunningKilledOrStoppedCycle) {
    addPatients(60);
    ASSERT_EQ(runCycle(), 0);
    const auto status = [this](bool json = false) {
        return json ? test::runCli({"--settings", settings, "status", "--json"})
                    : test::runCli({"--settings", settings, "status"});
    };
    const struct {
        const char* name;
        int signal;
        int code;
        std::string line;
    } cases[] = {
        {
            "killed", SIGKILL, 1,
            "\ncycle killed: started 20", // the date, then the rest
        },
        {"stopped", SIGTERM, 0,
         "collected 30, written 10, unchanged 0, failed 0 (stopped; 20 charts wait for the next "
         "cycle)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lab.pickUp();
        movePatients(2, 0, std::string("NEW ST ") + c.name);
        Child child;
        {
            platform::File logFile(DbfTransferLog::pathBeside(settings),
                                   platform::File::Mode::ReadWrite);
            dbase::lockByte(logFile, dbase::kDataLockByte, platform::LockKind::Read);
            child = startCycleWith({.charts = 10, .age = std::chrono::hours(1)});
            int delivered = 0;
            for (int i = 0; i < 1000 && delivered < 10; ++i) {
                ::usleep(10'000);
                delivered += lab.pickUp();
            }
            ASSERT_EQ(delivered, 10) << "the cycle did not get as far as its first records";

            const test::CliResult running = status();
            EXPECT_EQ(running.code, 0) << running.out;
            EXPECT_NE(running.out.find(", collected 30, handled 0 so far\n"), std::string::npos)
                << running.out;
            EXPECT_EQ(running.out.rfind("channel: Network", 0), 0u) << running.out;
            EXPECT_NE(running.out.find("\ncycle running: started "), std::string::npos)
                << running.out;
            ::kill(child.pid, c.signal);
            if (c.signal == SIGKILL) {
                ASSERT_EQ(finish(child), -1);
            }
        }
        if (c.signal != SIGKILL) {
            EXPECT_EQ(finish(child), 0);
        }

        const test::CliResult after = status();
        EXPECT_EQ(after.code, c.code) << after.out;
        EXPECT_NE(after.out.find(c.line), std::string::npos) << after.out;
        EXPECT_EQ(after.out.find("cycle running"), std::string::npos) << after.out;
        const QJsonObject json =
            QJsonDocument::fromJson(QByteArray::fromStdString(status(true).out)).object();
        EXPECT_EQ(json.value("ok").toBool(), c.code == 0);
        const QJsonObject underWay = json.value("cycleUnderWay").toObject();
        if (c.signal == SIGKILL) {
            EXPECT_NE(after.out.find(" and ended without finishing; of 30 collected, 30 charts "
                                     "not handled; the next cycle collects them again\n"),
                      std::string::npos)
                << after.out;
            EXPECT_EQ(underWay.value("state").toString(), "killed");
            EXPECT_EQ(underWay.value("collected").toInt(), 30);
            EXPECT_EQ(underWay.value("notHandled").toInt(), 30);
        } else {
            EXPECT_TRUE(underWay.isEmpty());
            EXPECT_EQ(json.value("lastCycle").toObject().value("waiting").toInt(), 20);
        }
        // The next cycle's end replaces what status tells.
        ASSERT_EQ(runCycle(), 0);
        const test::CliResult calm = status();
        EXPECT_EQ(calm.code, 0) << calm.out;
        EXPECT_EQ(calm.out.find("cycle killed"), std::string::npos) << calm.out;
        EXPECT_NE(calm.out.find("failed 0\n"), std::string::npos) << calm.out;
    }
    expectRecordsOnlyOfDeliveredMessages();
}

TEST_F(CycleFaults, TwoCyclesStartedAtOnceLoseNothingAndRememberEachChartOnce) {
    addPatients(3000);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0)
            movePatients(10, round, "NEW ST");
        const Child a = startCycle(), b = startCycle();
        const int codeA = finish(a), codeB = finish(b);
        EXPECT_TRUE(codeA == 0 || codeB == 0);
        for (const auto& [code, child] : {std::pair{codeA, a}, std::pair{codeB, b}})
            if (code != 0) {
                EXPECT_EQ(readText(child.errPath),
                          "quillory-cli cycle: another cycle is running\n");
            }
        expectRecordsOnlyOfDeliveredMessages();
    }
    expectEveryPatientDeliveredAfterCalmCycles();
}

TEST_F(CycleFaults, FullResultDiskLosesNothingOnceFreed) {
    const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + results() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string dir;
        ~Unmount() { std::system(("umount '" + dir + "'").c_str()); }
    } unmount{results()};
    const auto resize = [&](const char* size) {
        ASSERT_EQ(
            std::system(
                ("mount -o remount,size=" + std::string(size) + " '" + results() + "'").c_str()),
            0);
    };
    addPatients(400);

    // The first run's one file does not fit.
    std::string err;
    EXPECT_EQ(runCycle(&err), 1);
    EXPECT_NE(err.find("400 chart(s) could not be delivered; the first: Unable to write "
                       "CPLMPL.HL7 into " +
                       results() + " (NetworkResult): No space left on device"),
              std::string::npos)
        << err;
    expectRecordsOnlyOfDeliveredMessages();
    EXPECT_TRUE(lab.charts().empty());
    resize("8m");
    EXPECT_EQ(runCycle(), 0);
    expectRecordsOnlyOfDeliveredMessages();

    // Later, room for about ten of the two hundred changed charts' files.
    movePatients(2, 0, "NEW ST");
    resize("40k");
    EXPECT_EQ(runCycle(&err), 1);
    EXPECT_NE(err.find("could not be delivered; the first: Unable to write "), std::string::npos)
        << err;
    expectRecordsOnlyOfDeliveredMessages();
    std::size_t arrived = 0;
    for (const auto& [chart, message] : current)
        arrived += lab.hasReceived(chart, message);
    EXPECT_GT(arrived, 200u) << "none of the files that fit was delivered";
    resize("8m");
    expectEveryPatientDeliveredAfterCalmCycles();
}

// The practice folder unreachable for 0.3 s mid-cycle (a share reconnecting), from the moment
// the first group of ten is recorded: the cycle ends without moving the pull date, and the next
// cycles deliver every changed patient.
TEST_F(CycleFaults, PracticeFolderGoneForAMomentLosesNothing) {
    startWithEveryPatientChanged(4000);
    const Child child = startCycleWith({.charts = 10, .age = std::chrono::hours(1)},
                                       StopAt{NetworkShareCycle::Step::GroupRecorded, 1});
    int code = 0;
    ASSERT_TRUE(waitUntilStopped(child, code)) << "the cycle ended (" << code << ") undisturbed";
    const std::string away = practice.root() + "/away";
    std::filesystem::rename(practice.folder(), away);
    ::kill(child.pid, SIGCONT);
    ::usleep(300'000);
    std::filesystem::rename(away, practice.folder());
    EXPECT_EQ(finish(child), 1) << readText(child.errPath);
    expectRecordsOnlyOfDeliveredMessages();
    expectEveryPatientDeliveredAfterCalmCycles();
}

// The settings file saved in place (emptied, then written again) over and over while a cycle
// runs: no chart fails for it.
TEST_F(CycleFaults, SettingsFileSavedInPlaceDuringACycleFailsNoChart) {
    startWithEveryPatientChanged(3000);
    const std::string content = readText(settings);
    std::atomic<bool> saving{true};
    std::thread editor([&] {
        while (saving) {
            {
                std::ofstream out(settings, std::ios::binary | std::ios::trunc);
                out.flush();
                ::usleep(2000);
                out << content;
            }
            ::usleep(3000);
        }
    });
    std::string err;
    const int code = runCycle(&err);
    saving = false;
    editor.join();
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(err.find("could not"), std::string::npos) << err;
    expectRecordsOnlyOfDeliveredMessages();
    for (const auto& [chart, message] : current)
        EXPECT_TRUE(lab.hasReceived(chart, message)) << chart << " was not delivered";
}

// The result share unmounted mid-cycle: what goes into the empty mount point never reaches the
// laboratory, so none of it may be recorded; once the share is back every patient arrives.
TEST_F(CycleFaults, ResultShareUnmountedMidCycleRecordsNothingItDidNotDeliver) {
    const std::string share = practice.root() + "/share";
    ::mkdir(share.c_str(), 0755);
    const std::string mount = "mount --bind '" + share + "' '" + results() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "cannot mount here";
    struct Unmount {
        std::string dir;
        ~Unmount() { std::system(("umount -l '" + dir + "' 2>/dev/null").c_str()); }
    } unmount{results()};
    lab = test::LabInbox(share); // the laboratory reads the share itself
    startWithEveryPatientChanged(4000);
    // Unmounted once the first group of ten is recorded.
    const Child child = startCycleWith({.charts = 10, .age = std::chrono::hours(1)},
                                       StopAt{NetworkShareCycle::Step::GroupRecorded, 1});
    int code = 0;
    ASSERT_TRUE(waitUntilStopped(child, code)) << "the cycle ended (" << code << ") undisturbed";
    ASSERT_EQ(std::system(("umount -l '" + results() + "'").c_str()), 0);
    ::kill(child.pid, SIGCONT);
    EXPECT_EQ(finish(child), 1) << readText(child.errPath);
    ASSERT_EQ(std::system(mount.c_str()), 0);
    expectRecordsOnlyOfDeliveredMessages();
    expectEveryPatientDeliveredAfterCalmCycles();
}

// The sent-data table read-only for the program: the first run's file is delivered but cannot be
// remembered, so the next cycle is a first run again, and its file holds every patient, not only
// those changed since.
TEST_F(CycleFaults, ReadOnlySentDataTableRepeatsTheFirstRunWhole) {
    addPatients(300);
    const std::string table = DbfSentDataTable::pathBeside(settings);
    const std::string memo = table.substr(0, table.size() - 3) + "fpt";
    std::vector<std::string> mounted;
    for (const std::string& file : {table, memo}) {
        const std::string bind = "mount --bind '" + file + "' '" + file + "' 2>/dev/null";
        if (std::system(bind.c_str()) != 0)
            break;
        mounted.push_back(file);
        std::system(("mount -o remount,bind,ro '" + file + "' '" + file + "'").c_str());
    }
    const auto unmount = [&] {
        for (const std::string& file : mounted)
            std::system(("umount '" + file + "'").c_str());
        mounted.clear();
    };
    if (mounted.size() != 2) {
        unmount();
        GTEST_SKIP() << "cannot mount here";
    }
    std::string err;
    EXPECT_EQ(runCycle(&err), 1);
    EXPECT_NE(err.find("record(s) could not be written"), std::string::npos) << err;
    movePatients(10, 0, "NEW ST");
    unmount();
    // The laboratory has not picked up the first file yet when the next cycle runs.
    EXPECT_EQ(runCycle(&err), 0) << err;
    EXPECT_EQ(lab.pickUp(), 1);
    for (const auto& [chart, message] : current)
        EXPECT_TRUE(lab.hasReceived(chart, message)) << chart << " was lost";
    expectRecordsOnlyOfDeliveredMessages();
}

// A cycle started right after another: every message has a control ID (MSH-10) of its own.
TEST_F(CycleFaults, BackToBackCyclesNeverRepeatAControlId) {
    addPatients(2000);
    ASSERT_EQ(runCycle(), 0);
    movePatients(1, 0, "NEW ST");
    ASSERT_EQ(runCycle(), 0);
    lab.pickUp();
    std::set<std::string> ids;
    std::size_t messages = 0;
    for (const std::string& chart : lab.charts())
        for (const std::string& message : lab.messagesOf(chart)) {
            std::size_t start = 0;
            for (int bar = 0; bar < 9; ++bar)
                start = message.find('|', start) + 1;
            const std::string id = message.substr(start, message.find('|', start) - start);
            EXPECT_EQ(id.size(), 17u) << id;
            EXPECT_TRUE(ids.insert(id).second) << "control ID " << id << " repeats";
            ++messages;
        }
    EXPECT_EQ(messages, 4000u);
}

} // namespace
} // namespace quillory
