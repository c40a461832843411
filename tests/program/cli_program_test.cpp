// quillory-cli run as its own process, as a practice runs it, with a stand-in for the
// laboratory's software (LabInbox, lab_reader) on the result folder. On Windows this is the
// program under the system's file rules: names without letter case, files held open by readers.

#include "channels/DbfSentDataTable.h"
#include "log/DbfTransferLog.h"
#include "platform/dbase/Table.h"
#include "platform/time/SystemClock.h"
#include "practice/ControlIdMark.h"
#include "practice/PracticeData.h"
#include "support/ChildProcess.h"
#include "support/LabInbox.h"
#include "support/PracticeBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace quillory {
namespace {

using namespace std::chrono_literals;

const std::string kExported = "Demographics Exported Successfully";

struct Output {
    int code;
    std::string out;
};

// What the program wrote on its standard output, and its exit code.
Output finish(test::ChildProcess& program) {
    Output result{0, {}};
    while (const auto line = program.readLine())
        result.out += *line + "\n";
    result.code = program.wait();
    return result;
}

Output runProgram(const std::vector<std::string>& args) {
    test::ChildProcess program(QUILLORY_CLI_EXE, args);
    program.closeInput();
    return finish(program);
}

class CliProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(results());
        settings = practice.write("TransferType=Network\nNetworkResult=" + results() + "\n");
        ASSERT_EQ(cli({"init-tables"}).code, 0);
    }

    std::string results() const { return practice.root() + "/results"; }

    Output cli(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--settings", settings};
        all.insert(all.end(), args.begin(), args.end());
        return runProgram(all);
    }

    // Writes the patients; those of touched are stamped as modified now, with a new street.
    void writePatients(const std::vector<std::string>& touched = {}) {
        for (const std::string& chart : touched)
            streets[chart] = {streets[chart].first + " NEW",
                              ads::Value::ofTimestamp(platform::SystemClock().now())};
        practice.clearRows();
        for (const auto& [chart, street] : streets)
            practice.patient({{"Chart Number", ads::Value::ofText(chart)},
                              {"Last Name", test::text("DOE")},
                              {"Street 1", ads::Value::ofText(street.first)},
                              {"Patient Type", test::text("Patient")},
                              {"Date Modified", street.second}});
        practice.writeTables();
    }

    void addPatients(const std::vector<std::string>& charts) {
        for (const std::string& chart : charts)
            streets[chart] = {"1 ELM ST", test::stamp(2020, 1, 1)};
        writePatients();
    }

    // Each patient's message as the practice gives it now.
    std::map<std::string, std::string> currentMessages() {
        PracticeData data(settings);
        std::map<std::string, std::string> messages;
        for (const auto& [chart, street] : streets)
            if (PracticeData::Built built = data.buildMessage(chart); built.ok())
                messages[chart] = std::move(built.text);
        return messages;
    }

    // Nothing is logged or remembered as sent that has not arrived.
    void expectRecordsOnlyOfArrivals() {
        lab.pickUp();
        for (const std::string& problem : lab.problems())
            ADD_FAILURE() << problem;
        DbfTransferLog(DbfTransferLog::pathBeside(settings))
            .forEach([&](const DbfTransferLog::Entry& e) {
                EXPECT_TRUE(e.result != kExported || !lab.messagesOf(e.request).empty())
                    << e.request << " is logged as exported but never arrived";
            });
        dbase::Table sent(DbfSentDataTable::pathBeside(settings), dbase::Access::Shared);
        sent.forEach([&](const dbase::Record& record) {
            EXPECT_TRUE(lab.hasReceived(record.values[0], record.values[1]))
                << record.values[0] << " is remembered as sent but never arrived";
            return true;
        });
    }

    // Cycles until one succeeds; then every patient's current message has arrived, but those of
    // charts that cannot name a file.
    void expectEveryPatientAfterCalmCycles(const std::set<std::string>& unnamed = {}) {
        int code = -1;
        for (int i = 0; i < 3 && code != 0; ++i) {
            code = cli({"cycle"}).code;
            expectRecordsOnlyOfArrivals();
        }
        EXPECT_EQ(code, 0);
        for (const auto& [chart, message] : currentMessages())
            EXPECT_TRUE(unnamed.count(chart) || lab.hasReceived(chart, message))
                << chart << " was lost";
    }

    test::PracticeBuilder practice;
    std::string settings;
    test::LabInbox lab{practice.root() + "/results"};
    std::map<std::string, std::pair<std::string, ads::Value>> streets;
};

TEST_F(CliProgram, FirstRunAndLaterCycleOnADemoPracticeDeliverEveryPatient) {
    test::TempFolder demo;
    const Output made = runProgram({"demo", demo.file("medisoft"), "--patients", "60"});
    ASSERT_EQ(made.code, 0) << made.out;
    std::ofstream(settings, std::ios::trunc)
        << "[Options]\nDataPath=" << demo.file("medisoft") << "/DEMO\nTransferType=Network\n"
        << "NetworkResult=" << results() << "\n";
    EXPECT_EQ(cli({"check", "--service"}).code, 0);
    const Output charts = cli({"charts"});
    ASSERT_EQ(charts.code, 0);
    const Output first = cli({"cycle"});
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(lab.pickUp(), 1) << "a first run delivers one file";
    const Output later = cli({"cycle"});
    EXPECT_EQ(later.code, 0);
    EXPECT_EQ(later.out.rfind("charts collected 0,", 0), 0u) << later.out;
    expectRecordsOnlyOfArrivals();
    std::set<std::string> listed;
    std::istringstream lines(charts.out);
    for (std::string chart; std::getline(lines, chart);)
        listed.insert(chart);
    EXPECT_GT(listed.size(), 40u);
    EXPECT_EQ(lab.charts(), listed) << first.out;
}

// Each run reserves the control IDs that its work takes and no more, so that many runs in a row
// leave the IDs at the clock, and no two runs share one.
TEST_F(CliProgram, ControlIdsOfManyRunsStayNearTheClock) {
    constexpr int kRuns = 200;
    addPatients({"DOE00"});
    std::set<std::string> ids;
    LocalDateTime last;
    for (int run = 0; run < kRuns; ++run) {
        const Output message = cli({"message", "DOE00"});
        ASSERT_EQ(message.code, 0) << message.out;
        const std::size_t at = message.out.find("|ADT^A28|");
        ASSERT_NE(at, std::string::npos) << message.out;
        const std::string id = message.out.substr(at + 9, 17);
        const std::optional<LocalDateTime> parsed = ControlIdMark::parse(id);
        ASSERT_TRUE(parsed) << message.out;
        ASSERT_LE(*parsed, platform::SystemClock().now().plusSeconds(2))
            << "run " << run << ", MSH-10 " << id;
        ids.insert(id);
        last = *parsed;
    }
    EXPECT_EQ(ids.size(), std::size_t(kRuns));
    EXPECT_GE(last, platform::SystemClock().now().plusSeconds(-2));
}

// A later cycle whose files a Windows share takes for one, or for a device: the second of two
// names that differ in letter case waits for the next cycle; a device name is never written.
TEST_F(CliProgram, NamesThatDifferInCaseOrNameADeviceAreNeverWrittenOverEachOther) {
    addPatients({"abc00", "ABC00", "CON", "LPT1", "SMI00"});
    ASSERT_EQ(cli({"cycle"}).code, 0);
    lab.pickUp();
    writePatients({"abc00", "ABC00", "CON", "LPT1", "SMI00"});
    const Output clash = cli({"cycle"});
    EXPECT_EQ(clash.code, 1) << clash.out;
    EXPECT_EQ(clash.out.rfind("charts collected 5, messages written 2,", 0), 0u) << clash.out;
    expectRecordsOnlyOfArrivals();
    EXPECT_EQ(lab.messagesOf("abc00").size() + lab.messagesOf("ABC00").size(), 3u);
    expectEveryPatientAfterCalmCycles({"CON", "LPT1"});
    std::size_t invalid = 0;
    DbfTransferLog(DbfTransferLog::pathBeside(settings))
        .forEach([&](const DbfTransferLog::Entry& e) {
            invalid += (e.request == "CON" || e.request == "LPT1") && e.result != kExported;
        });
    EXPECT_GE(invalid, 2u);
}

// The laboratory reads a result file, without sharing delete, while a cycle renames the next
// message of that chart over it. Windows refuses the rename while the file is open: the cycle
// tries again for a while, and either delivers or leaves the chart for the next cycle.
TEST_F(CliProgram, AResultFileHeldOpenByTheLabIsReplacedOrSentAgain) {
    const struct {
        const char* name;
        std::chrono::milliseconds heldFor; // zero: until the cycle has ended
    } cases[] = {{"released during the cycle", 500ms}, {"held through the cycle", 0ms}};
    addPatients({"SMI00", "DOE00"});
    ASSERT_EQ(cli({"cycle"}).code, 0);
    lab.pickUp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePatients({"SMI00"});
        ASSERT_EQ(cli({"cycle"}).code, 0);
        writePatients({"SMI00", "DOE00"});
        test::ChildProcess reader(QUILLORY_LAB_READER_PATH, {results() + "/SMI00.HL7"});
        ASSERT_EQ(reader.readLine(), "reading");
        std::thread release;
        if (c.heldFor > 0ms)
            release = std::thread([&] {
                std::this_thread::sleep_for(c.heldFor);
                reader.closeInput();
            });
        const Output cycle = cli({"cycle"});
        if (release.joinable())
            release.join();
        reader.closeInput();
        EXPECT_EQ(reader.wait(), 0);
        const bool delivered = cycle.out.find("messages written 2,") != std::string::npos;
#ifdef _WIN32
        EXPECT_EQ(delivered, c.heldFor > 0ms) << cycle.out;
#endif
        EXPECT_EQ(cycle.code, delivered ? 0 : 1) << cycle.out;
        expectRecordsOnlyOfArrivals();
        expectEveryPatientAfterCalmCycles();
    }
}

// A cycle killed at any moment, the laboratory picking up as it goes: the cycles after it
// deliver every patient, and nothing is recorded that did not arrive.
TEST_F(CliProgram, KilledCyclesLoseNoPatient) {
    std::vector<std::string> charts;
    for (int i = 1000; i < 1400; ++i)
        charts.push_back(std::to_string(i).insert(0, 1, 'P')); // GCC 12 warns falsely of "P" + ...
    addPatients(charts);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(cli({"cycle"}).code, 0);
    const auto cycleTime = std::chrono::steady_clock::now() - started;
    lab.pickUp();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        writePatients(round % 2 ? std::vector<std::string>(charts.begin(), charts.begin() + 50)
                                : charts);
        test::ChildProcess cycle(QUILLORY_CLI_EXE, {"--settings", settings, "cycle"});
        cycle.closeInput();
        std::this_thread::sleep_for(cycleTime * (round + 1) / 5);
        cycle.kill();
        expectRecordsOnlyOfArrivals();
        expectEveryPatientAfterCalmCycles();
    }
}

} // namespace
} // namespace quillory
