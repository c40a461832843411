/*
 * Runs the program through runCli and checks exit codes and the exact text on stdout and stderr.
 * It covers help and usage errors, the settings option in its spellings, set-up mistakes reported
 * once by the command that met them, and the table, message and charts commands on practices built
 * by PracticeBuilder. Most outputs are compared whole or by prefix, so rewording a message means
 * updating these strings.
 */
#include "cli/CommandLine.h"

#include "settings/DataFolder.h"
#include "support/CliRunner.h"
#include "support/PracticeBuilder.h"
#include "support/SharedFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillory::cli {
namespace {

using Result = test::CliResult;
using test::runCli;
using test::writeSettingsFile;

// Drops everything up to and including the first carriage return, so the first segment is left out
// of the comparison. With no '\r', npos + 1 wraps to 0 and the whole string is kept.
std::string afterFirstSegment(const std::string& message) {
    return message.substr(message.find('\r') + 1);
}

TEST(Cli, HelpAndCommandLineErrors) {
    const Result help = runCli({"--help"});
    EXPECT_EQ(help.code, Success);
    for (const char* command : {"message CHART", "charts", "table FILE.adt", "demo DIR"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    // No arguments, an unknown command, an option without its file name, and malformed option
    // values are all usage errors.
    EXPECT_EQ(runCli({}).code, Usage);
    EXPECT_EQ(runCli({"frobnicate"}).code, Usage);
    EXPECT_EQ(runCli({"--settings"}).code, Usage);
    EXPECT_EQ(runCli({"message"}).code, Usage);
    // --since takes a date such as "2030-01-01 00:00:00", so "yesterday" is refused.
    EXPECT_EQ(runCli({"charts", "--since", "yesterday"}).code, Usage);
    EXPECT_EQ(runCli({"demo", "/tmp/x", "--patients", "many"}).code, Usage);
}

TEST(Cli, HelpVersionAndSettingsOptionAsUsersTypeThem) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out; // the start of stdout
        std::string err; // all of stderr
    };
    const std::string help = "Usage: quillory-cli [--settings FILE] COMMAND [ARGS]\n";
    const std::string cycleUsage = "Usage: quillory-cli [--settings FILE] cycle\n";
    const std::string needsFile = "quillory-cli: --settings needs a file name (see quillory-cli "
                                  "--help)\n";
    // A missing settings file does not stop help, because help reads no settings. A command or
    // option right after --settings is treated as a missing file name.
    const std::vector<Case> cases = {
        {{"-h"}, Success, help, ""},
        {{"help"}, Success, help, ""},
        {{"--settings", "/nonexistent/q.NFO", "--help"}, Success, help, ""},
        {{"help", "cycle"}, Success, cycleUsage, ""},
        {{"cycle", "--help"}, Success, cycleUsage, ""},
        {{"--settings", "/nonexistent/q.NFO", "cycle", "-h"}, Success, cycleUsage, ""},
        {{"--version"}, Success, "quillory-cli " QUILLORY_TEST_VERSION "\n", ""},
        {{"help", "frobnicate"},
         Usage,
         "",
         "quillory-cli help: unknown command frobnicate\nUsage: quillory-cli [--settings FILE] "
         "help [COMMAND]\n"},
        {{"--settings"}, Usage, "", needsFile},
        {{"--settings", "cycle"}, Usage, "", needsFile},
        {{"--settings", "--help"}, Usage, "", needsFile},
        {{"--settings="}, Usage, "", needsFile},
        {{"--settings=/nonexistent/q.NFO", "log"},
         Failure,
         "",
         "quillory-cli log: settings file /nonexistent/q.NFO does not exist\n"},
        {{"-x"}, Usage, "", "quillory-cli: unknown option -x (see quillory-cli --help)\n"},
    };
    for (const Case& c : cases) {
        const Result r = runCli(c.args);
        // Failure label built from the first one or two arguments.
        const std::string line = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.code, c.code) << line;
        // Only the start of stdout is compared; an empty expected prefix leaves stdout unchecked.
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << line;
        EXPECT_EQ(r.err, c.err) << line;
    }
}

// A build without a data folder of its own keeps today's layout: the settings and the tables are
// beside the program, and the help says so.
TEST(Cli, WithoutSettingsOptionTheTablesAreBesideTheProgram) {
    if (!builtInDataFolder().empty())
        GTEST_SKIP() << "this build keeps its data in " << builtInDataFolder();
    QTemporaryDir programDir;
    const std::string dir = programDir.path().toStdString();
    // With dir given to runCli, init-tables creates log.dbf and then ZAVPatData.dbf in dir.
    const Result init = runCli({"init-tables"}, dir);
    EXPECT_EQ(init.code, Success) << init.err;
    EXPECT_EQ(init.out, "created " + dir + "/log.dbf\ncreated " + dir + "/ZAVPatData.dbf\n");
    const Result log = runCli({"log"}, dir);
    EXPECT_EQ(log.err, "quillory-cli log: settings file " + dir + "/quillory.NFO does not exist\n");
    EXPECT_NE(runCli({"--help"}).out.find("(default: quillory.NFO beside the program)"),
              std::string::npos);
}

// The usual set-up mistakes, each named once, for what it is, by the command that met it.
TEST(Cli, SetUpMistakesAreNamedOnceByTheCommand) {
    test::PracticeBuilder practice;
    test::addWorkedExample(practice);
    const std::string settings = practice.write("TransferType=Network\n");
    const std::string root = practice.root();
    const std::string missing = root + "/missing.NFO";
    // The hint is appended straight after "does not exist", so it starts with "; " and carries the
    // only newline.
    const std::string init =
        "; create it with: quillory-cli --settings " + settings + " init-tables\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // A missing settings file is reported first by every command. With the file present, cycle,
    // serve and log report the missing log.dbf instead.
    const std::vector<Case> cases = {
        {{"--settings", missing, "message", "DOEJO000"},
         "quillory-cli message: settings file " + missing + " does not exist\n"},
        {{"--settings", missing, "charts"},
         "quillory-cli charts: settings file " + missing + " does not exist\n"},
        {{"--settings", missing, "cycle"},
         "quillory-cli cycle: settings file " + missing + " does not exist\n"},
        {{"--settings", missing, "serve"},
         "quillory-cli serve: settings file " + missing + " does not exist\n"},
        {{"--settings", missing, "log"},
         "quillory-cli log: settings file " + missing + " does not exist\n"},
        {{"--settings", missing, "table", "mwpat.adt"},
         "quillory-cli table: settings file " + missing + " does not exist\n"},
        {{"--settings", settings, "cycle"},
         "quillory-cli cycle: " + root + "/log.dbf does not exist" + init},
        {{"--settings", settings, "serve"},
         "quillory-cli serve: " + root + "/log.dbf does not exist" + init},
        {{"--settings", settings, "log"},
         "quillory-cli log: " + root + "/log.dbf does not exist" + init},
        {{"--settings", settings, "table", "nosuch"},
         "quillory-cli table: no file nosuch here or in DataPath " + practice.folder() + "\n"},
    };
    for (const Case& c : cases) {
        const Result r = runCli(c.args);
        EXPECT_EQ(r.code, Failure) << c.err;
        EXPECT_EQ(r.err, c.err);
    }

    // The two commands that make what is missing need no settings file. (init-tables makes the
    // tables beside the settings file of the cases above too.)
    EXPECT_EQ(runCli({"--settings", missing, "init-tables"}).code, Success);
    const Result demo = runCli({"--settings", missing, "demo", root + "/demo", "--patients", "3"});
    EXPECT_EQ(demo.code, Success) << demo.err;

    // With ZAVPatData.dbf removed, cycle names that table instead.
    QFile::remove(QString::fromStdString(root + "/ZAVPatData.dbf"));
    const Result cycle = runCli({"--settings", settings, "cycle"});
    EXPECT_EQ(cycle.err, "quillory-cli cycle: " + root + "/ZAVPatData.dbf does not exist" + init);
}

TEST(Cli, TableWithoutAFolderIsLookedUpInDataPath) {
    test::PracticeBuilder practice;
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    // A bare name is found in DataPath whatever its letter case and with or without the extension.
    for (const char* name : {"mwpat.adt", "MWPAT.ADT", "MwPat"}) {
        const Result r = runCli({"--settings", settings, "table", name});
        EXPECT_EQ(r.code, Success) << name << ": " << r.err;
        // One header line plus one line for each of the worked example's three patients.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << name; // header, 3 patients
    }
}

TEST(Cli, MessageAndChartsOnAPractice) {
    test::PracticeBuilder practice;
    test::addWorkedExample(practice);
    const std::string settings = practice.write();

    const Result message = runCli({"--settings", settings, "message", "DOEJO000"});
    EXPECT_EQ(message.code, Success) << message.err;
    // Only the segments after the first are compared: PID, then GT1, each ended by '\r'.
    EXPECT_EQ(afterFirstSegment(message.out),
              "PID|1||DOEJO000^^^^PATACCT^OFFICE||DOE^JOHN^||19500101|M|||^^^^|||||||DOEJO000|||"
              "||\rGT1|||^^^^||^^^^|^^^^^^|^^^^^^||U|H|21||||||^^^^|^^^^^^|U||\r");

    const Result missing = runCli({"--settings", settings, "message", "NOBODY"});
    EXPECT_EQ(missing.code, Failure);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "quillory-cli message: Chart Number \"NOBODY\" Not Found!\n");

    const Result all = runCli({"--settings", settings, "charts"});
    EXPECT_EQ(all.code, Success) << all.err;
    EXPECT_EQ(all.out, "DOEJO000\nSMIJA000\nSMIJO000\n");
    // A --since far in the future lists no charts and still succeeds.
    const Result since =
        runCli({"--settings", settings, "charts", "--since", "2030-01-01 00:00:00"});
    EXPECT_EQ(since.code, Success) << since.err;
    EXPECT_EQ(since.out, "");
}

TEST(Cli, MissingPracticeFailsWithItsReason) {
    QTemporaryDir dir;
    const std::string settings = writeSettingsFile(
        dir.path().toStdString(), "[Options]\nDataPath=/nonexistent/practice\n", "q.NFO");
    const Result charts = runCli({"--settings", settings, "charts"});
    EXPECT_EQ(charts.code, Failure);
    // The error names the file it could not open in the missing DataPath.
    EXPECT_NE(charts.err.find("mwddf.add"), std::string::npos) << charts.err;
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"charts"}, std::vector<std::string>{"message", "DOEJO000"}}) {
        std::vector<std::string> args = {"--settings", settings};
        args.insert(args.end(), command.begin(), command.end());
        const Result r = runCli(args);
        // Each error starts with the command's own prefix and is exactly one line, so it is not
        // repeated by an outer layer.
        EXPECT_EQ(r.err.rfind("quillory-cli " + command[0] + ": ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err; // said once
    }
}

TEST(Cli, TablePrintsCsvWithHeaderAndEmptyNulls) {
    // Skips unless the shared fixtures are present.
    QUILLORY_SKIP_WITHOUT_SHARED_FIXTURES();
    const Result table = runCli({"table", test::sharedFixtures() + "/adt/AbrGru.ADT"});
    ASSERT_EQ(table.code, Success) << table.err;
    EXPECT_EQ(table.out.substr(0, table.out.find("\r\n")),
              "AbrGruId,Such,Bez,AbrKennz,AbrEmpfId,VerrKennz,ZrAbr,PsAbr,OpKennz,OplKennz,"
              "HonKennz,ErstHonLst,FolgHonLst,KassenArt,MtglNrKennz,FAnzeige,MwstAusgl,"
              "DateHidden,Wahlarzt,MwstGrup");
    EXPECT_NE(table.out.find("\r\n8,PRIV,Privat,"), std::string::npos);
    EXPECT_NE(table.out.find(",$00006BD7,"), std::string::npos);
    // Rows end in "\r\n"; ten newlines means the header plus nine rows.
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 10);

    EXPECT_EQ(runCli({"table", "/nonexistent.adt"}).code, Failure);
}

} // namespace
} // namespace quillory::cli
