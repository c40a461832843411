#include "cli/CommandLine.h"

#include "support/CliRunner.h"
#include "support/PracticeBuilder.h"

#include "core/Clock.h"
#include "log/DbfTransferLog.h"
#include "platform/dbase/CreateTable.h"
#include "platform/dbase/LocalTables.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <regex>

namespace quillory::cli {
namespace {

using Result = test::CliResult;
using test::runCli;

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
    EXPECT_EQ(runCli({"--settings", settings, "init-tables"}).out.find("created"),
              std::string::npos);

    const Result cycle = runCli({"--settings", settings, "cycle"});
    EXPECT_EQ(cycle.code, Success) << cycle.err;
    EXPECT_EQ(cycle.out.rfind("charts collected 3, messages written 3, unchanged 0, failed 0, "
                              "seconds ",
                              0),
              0u)
        << cycle.out;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(results + "/CPLMPL.HL7")));

    const Result again = runCli({"--settings", settings, "cycle"});
    EXPECT_EQ(again.out.rfind("charts collected 0,", 0), 0u) << again.out;

    const Result log = runCli({"--settings", settings, "log"});
    EXPECT_EQ(log.code, Success) << log.err;
    // The times are the system clock's; their place and form are fixed.
    const std::regex time("\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\t");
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
        const std::string settings = dir.path().toStdString() + "/quillory.NFO";
        QFile file(QString::fromStdString(settings));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Options]\n");
        file.close();
        const std::string logPath = DbfTransferLog::pathBeside(settings);
        dbase::createTable(logPath, dbase::Format::DBase4, c.fields);
        const FixedClock clock({2024, 5, 6, 7, 8, 9, 500});
        DbfTransferLog(logPath, clock)
            .AppendLogRecord("TCP", "10.0.0.1:4000", "10.0.0.1:4000",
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

TEST(ChannelCommands, ServeRefusesAnUnknownTransferType) {
    test::PracticeBuilder practice;
    const std::string settings = practice.write("TransferType=serial\n");
    ASSERT_EQ(runCli({"--settings", settings, "init-tables"}).code, Success);
    const Result serve = runCli({"--settings", settings, "serve"});
    EXPECT_EQ(serve.code, Failure);
    EXPECT_NE(serve.err.find("\"serial\""), std::string::npos) << serve.err;
}

} // namespace
} // namespace quillory::cli
