/*
 * Runs the command-line program end to end through runCli on a practice in a temporary folder,
 * checking exit codes and exact output. Tables must be made by init-tables first, since cycle
 * fails without them. Each cycle writes messages into the NetworkResult folder and appends one
 * outcome per chart to the transfer log, which the log command prints as tab-separated lines.
 * Other tests damage memo headers or set an unsupported TransferType and expect a one-line
 * refusal. The last test calls serveNetwork directly, with a keep-running predicate and short
 * schedules, to time its cycling and stopping.
 */
#include "cli/CommandLine.h"
#include "cli/Serve.h"

#include "support/CliRunner.h"
#include "support/PracticeBuilder.h"

#include "core/Clock.h"
#include "log/DbfTransferLog.h"
#include "platform/dbase/CreateTable.h"
#include "platform/dbase/LocalTables.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>

namespace quillory::cli {
namespace {

using Result = test::CliResult;
using test::runCli;
using test::writeSettingsFile;

// The worked example gives three charts, so the first cycle writes three messages and the log gets
// three success lines.
TEST(ChannelCommands, InitTablesCycleAndLog) {
    test::PracticeBuilder practice;
    test::addWorkedExample(practice);
    const std::string results = practice.root() + "/results";
    QDir().mkpath(QString::fromStdString(results));
    const std::string settings =
        practice.write("TransferType=Network\nNetworkResult=" + results + "\n");

    EXPECT_EQ(runCli({"--settings", settings, "cycle"}).code, Failure); // no tables yet
    const Result init = runCli({"--settings", settings, "init-tables"});
    EXPECT_EQ(init.code, Success) << init.err;
    EXPECT_NE(init.out.find("created "), std::string::npos);
    // Once the tables exist, a second init-tables creates nothing and says so by omitting
    // "created".
    EXPECT_EQ(runCli({"--settings", settings, "init-tables"}).out.find("created"),
              std::string::npos);

    const Result cycle = runCli({"--settings", settings, "cycle"});
    EXPECT_EQ(cycle.code, Success) << cycle.err;
    // rfind at position 0 is a prefix check, which leaves out the elapsed seconds because they
    // vary.
    EXPECT_EQ(cycle.out.rfind("charts collected 3, messages written 3, unchanged 0, failed 0, "
                              "seconds ",
                              0),
              0u)
        << cycle.out;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(results + "/CPLMPL.HL7")));

    const Result again = runCli({"--settings", settings, "cycle"});
    // A second cycle over the unchanged practice collects no charts.
    EXPECT_EQ(again.out.rfind("charts collected 0,", 0), 0u) << again.out;

    const Result log = runCli({"--settings", settings, "log"});
    EXPECT_EQ(log.code, Success) << log.err;
    // The times are the system clock's; their place and form are fixed.
    const std::regex time("\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\t");
    // For Network the RECPORT column is empty and REPPORT holds the result folder.
    EXPECT_EQ(std::regex_replace(log.out, time, "\nTIME\t"),
              "LOGTIME\tTRANSTYPE\tRECPORT\tREPPORT\tREQUEST\tRESULT\n"
              "TIME\tNetwork\t\t" +
                  results + "\tDOEJO000\tDemographics Exported Successfully\n" +
                  "TIME\tNetwork\t\t" + results +
                  "\tSMIJA000\tDemographics Exported Successfully\n" + "TIME\tNetwork\t\t" +
                  results + "\tSMIJO000\tDemographics Exported Successfully\n");
}

// Every line has as many fields as the header, whatever bytes a request holds, and a log from an
// older installation, without LOGTIME, prints without it.
TEST(ChannelCommands, LogPrintsAHeaderAndEscapesWhatWouldBreakALine) {
    struct Case {
        const char* name;
        std::vector<dbase::Field> fields;
        std::string out;
    };
    // In the printed record a backslash is doubled and CR, TAB, ESC and LF become \r, \t, \x1b and
    // \n. The trailing spaces stay as they are, so the field count matches the header.
    const std::string record = "TCP\t10.0.0.1:4000\t10.0.0.1:4000\t"
                               "MSH|^~\\\\&|LAB\\rQRD|1\\tx\\x1b[2J\\n        \ta\\\\tb\n";
    const std::vector<Case> cases = {
        {"made by init-tables", dbase::logTableFields(),
         "LOGTIME\tTRANSTYPE\tRECPORT\tREPPORT\tREQUEST\tRESULT\n2024-05-06 07:08:09\t" + record},
        {"older installation", dbase::logTableFieldsWithoutTime(),
         "TRANSTYPE\tRECPORT\tREPPORT\tREQUEST\tRESULT\n" + record},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const std::string settings = writeSettingsFile(dir.path().toStdString(), "[Options]\n");
        // The log table sits beside the settings file.
        const std::string logPath = DbfTransferLog::pathBeside(settings);
        dbase::createTable(logPath, dbase::Format::DBase4, c.fields);
        // The clock's 500 milliseconds do not appear in the printed time, which ends at 07:08:09.
        const FixedClock clock({2024, 5, 6, 7, 8, 9, 500});
        DbfTransferLog(logPath, clock)
            .appendLogRecord("TCP", "10.0.0.1:4000", "10.0.0.1:4000",
                             "MSH|^~\\&|LAB\rQRD|1\tx\x1b[2J\n        ", "a\\tb");

        const Result log = runCli({"--settings", settings, "log"});
        EXPECT_EQ(log.code, Success) << c.name << ": " << log.err;
        EXPECT_EQ(log.out, c.out) << c.name;
        // Only the output escapes: the table keeps the bytes as they came.
        DbfTransferLog(logPath).forEach([&](const DbfTransferLog::Entry& e) {
            EXPECT_EQ(e.request, "MSH|^~\\&|LAB\rQRD|1\tx\x1b[2J\n        ") << c.name;
        });
    }
}

// --month reads a month's archive; a month without one, or one that is not a month, is an error.
TEST(ChannelCommands, LogMonthReadsThatMonthsArchive) {
    QTemporaryDir dir;
    const std::string settings = writeSettingsFile(dir.path().toStdString(), "[Options]\n");
    const std::string logPath = DbfTransferLog::pathBeside(settings);
    dbase::createLogTable(logPath);
    FixedClock clock({2026, 11, 30, 7, 8, 9, 0});
    DbfTransferLog log(logPath, clock);
    // The cases below show the effect of rollOverMonthly: after the December append, the live log
    // holds only December, and the November record sits in the 2026-11 archive.
    log.rollOverMonthly(24);
    log.appendLogRecord("TCP", "a", "a", "QRY", "november");
    clock.set({2026, 12, 1, 7, 8, 9, 0});
    log.appendLogRecord("TCP", "a", "a", "QRY", "december");

    struct Case {
        std::vector<std::string> args;
        int code;
        // The empty err of the success cases is found in any text, so those cases check only code
        // and out.
        std::string out, err; // err: a part of it
    };
    const std::string header = "LOGTIME\tTRANSTYPE\tRECPORT\tREPPORT\tREQUEST\tRESULT\n";
    const std::vector<Case> cases = {
        {{"log"}, Success, header + "2026-12-01 07:08:09\tTCP\ta\ta\tQRY\tdecember\n", ""},
        {{"log", "--month", "2026-11"},
         Success,
         header + "2026-11-30 07:08:09\tTCP\ta\ta\tQRY\tnovember\n",
         ""},
        {{"log", "--month", "2026-10"}, Failure, "", "no archive of the transfer log for 2026-10"},
        {{"log", "--month", "2026-13"}, Usage, "", "YYYY-MM"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--settings", settings};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = runCli(args);
        // SCOPED_TRACE labels each failure with the case's last argument.
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// Removing mwddf.add leaves the practice unreadable. The cycle fails, names that file, and still
// logs a "Get Patient List" entry.
TEST(ChannelCommands, CycleWithUnreachablePracticeLogsAndFails) {
    test::PracticeBuilder practice;
    const std::string settings = practice.write("TransferType=Network\n");
    QFile::remove(QString::fromStdString(practice.folder() + "/mwddf.add"));
    ASSERT_EQ(runCli({"--settings", settings, "init-tables"}).code, Success);
    const Result cycle = runCli({"--settings", settings, "cycle"});
    EXPECT_EQ(cycle.code, Failure);
    EXPECT_NE(cycle.err.find("mwddf.add"), std::string::npos) << cycle.err;
    const Result log = runCli({"--settings", settings, "log"});
    EXPECT_NE(log.out.find("\tGet Patient List\t"), std::string::npos) << log.out;
}

// A cycle on a set-up without a result folder would fail every chart: one line instead.
TEST(ChannelCommands, CycleRefusesASetUpThatIsNotNetwork) {
    test::PracticeBuilder practice;
    const std::string settings = practice.write("TransferType=TCP\nTCPPort=5000\n");
    ASSERT_EQ(runCli({"--settings", settings, "init-tables"}).code, Success);
    const Result cycle = runCli({"--settings", settings, "cycle"});
    EXPECT_EQ(cycle.code, Failure);
    EXPECT_EQ(cycle.err, "quillory-cli cycle: TransferType is \"TCP\" in " + settings +
                             "; cycles run only for Network\n");
    // The log holds only its header, so the refused cycle logged no chart failures.
    EXPECT_EQ(runCli({"--settings", settings, "log"}).out,
              "LOGTIME\tTRANSTYPE\tRECPORT\tREPPORT\tREQUEST\tRESULT\n");
}

// A memo file whose header gives a block size this program never writes is refused by every
// command that opens the tables, with the file and the fault in the error, and left as it is.
TEST(ChannelCommands, DamagedMemoHeaderIsReportedAndLeftAlone) {
    test::PracticeBuilder practice;
    test::addWorkedExample(practice);
    const std::string settings = practice.write("TransferType=Network\n");
    ASSERT_EQ(runCli({"--settings", settings, "init-tables"}).code, Success);
    struct Case {
        const char* memo;
        // The two header bytes at this offset are zeroed, which makes the block size read as 0.
        std::size_t offset; // of the block size in the header
        std::vector<std::string> commands;
        const char* fault;
    };
    const Case cases[] = {
        {"log.dbt", 20, {"log", "cycle", "serve"}, "memo block size 0 is not 512"},
        {"ZAVPatData.fpt", 6, {"cycle", "serve"}, "memo block size 0 is not 64"},
    };
    for (const Case& c : cases) {
        const std::string memo = practice.root() + "/" + c.memo;
        QFile file(QString::fromStdString(memo));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The intact bytes are kept so the file can be restored and the next case starts from
        // working tables.
        const QByteArray intact = file.readAll();
        QByteArray damaged = intact;
        damaged[qsizetype(c.offset)] = 0;
        damaged[qsizetype(c.offset + 1)] = 0;
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(damaged), damaged.size());
        file.close();
        for (const std::string& command : c.commands) {
            const Result r = runCli({"--settings", settings, command});
            EXPECT_EQ(r.code, Failure) << command;
            EXPECT_EQ(r.err, "quillory-cli " + command + ": " + memo + ": " + c.fault +
                                 " as this program writes it\n");
        }
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The failing commands left the damaged header exactly as written.
        EXPECT_EQ(file.readAll(), damaged) << c.memo;
        ASSERT_TRUE(file.seek(0));
        // Restoring the memo keeps the damage from spreading into the next case.
        ASSERT_EQ(file.write(intact), intact.size());
    }
}

TEST(ChannelCommands, ServeRefusesAnUnknownTransferType) {
    test::PracticeBuilder practice;
    const std::string settings = practice.write("TransferType=serial\n");
    ASSERT_EQ(runCli({"--settings", settings, "init-tables"}).code, Success);
    const Result serve = runCli({"--settings", settings, "serve"});
    EXPECT_EQ(serve.code, Failure);
    // The refusal quotes the unknown type as it was written.
    EXPECT_NE(serve.err.find("\"serial\""), std::string::npos) << serve.err;
}

// serve runs the network share's cycles on this thread, on its schedule, and ends within a poll
// of being told to stop, whether it waits or cycles.
TEST(ChannelCommands, ServeNetworkCyclesOnItsScheduleAndStopsPromptly) {
    using namespace std::chrono_literals;
    test::PracticeBuilder practice;
    test::addWorkedExample(practice);
    const std::string results = practice.root() + "/results";
    QDir().mkpath(QString::fromStdString(results));
    const std::string settings =
        practice.write("TransferType=Network\nNetworkResult=" + results + "\n");
    ASSERT_EQ(runCli({"--settings", settings, "init-tables"}).code, Success);
    // Counts "charts collected" summaries in the error stream, one for each finished cycle.
    const auto cycles = [](const std::ostringstream& err) {
        const std::string text = err.str();
        std::size_t n = 0;
        for (auto at = text.find("charts collected"); at != std::string::npos;
             at = text.find("charts collected", at + 1))
            ++n;
        return n;
    };
    // Supplies the reason that the stop line prints.
    const auto why = [] { return std::string("SIGTERM"); };

    std::ostringstream err;
    auto start = std::chrono::steady_clock::now();
    // Serve keeps running until two cycles are logged.
    EXPECT_EQ(serveNetwork(settings, err, [&] { return cycles(err) < 2; }, why, {50ms, 400ms}),
              Success);
    auto took = std::chrono::steady_clock::now() - start;
    // The 450 ms lower bound is the sum of the two schedule durations.
    EXPECT_GE(took, 450ms);
    EXPECT_LT(took, 10s);
    EXPECT_NE(err.str().find("charts collected 3, messages written 3,"), std::string::npos)
        << err.str();
    // The second cycle finds the charts unchanged and collects none.
    EXPECT_NE(err.str().find("charts collected 0,"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(" quillory-cli serve: stopping on SIGTERM\n"), std::string::npos)
        << err.str();

    // With the default schedule and a stop after 200 ms, serve must return within a second without
    // cycling, so a stop ends the wait instead of the schedule.
    std::ostringstream waiting;
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(serveNetwork(
                  settings, waiting,
                  [&] { return std::chrono::steady_clock::now() - start < 200ms; }, why,
                  networkCycleSchedule()),
              Success);
    took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 1s);
    EXPECT_EQ(cycles(waiting), 0u) << waiting.str();
}

} // namespace
} // namespace quillory::cli
