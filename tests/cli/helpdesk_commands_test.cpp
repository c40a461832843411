// status and resend, run as the real program: what the helpdesk reads and does on a practice.

#include "channels/DbfSentDataTable.h"
#include "channels/NetworkShareCycle.h"
#include "log/DbfTransferLog.h"
#include "platform/files/LockFile.h"
#include "support/CliRunner.h"
#include "support/LabInbox.h"
#include "support/PracticeBuilder.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace quillory {
namespace {

// Exit code, standard output and standard error of one run of the program.
struct Output {
    int code;
    std::string out, err;
};

// A Network practice with its tables; the result folder is made on request.
class Practice {
public:
    // The result folder is not made here, so a cycle run before makeResults cannot write; the
    // "failed cycle" case below relies on that.
    Practice() {
        test::addWorkedExample(practice); // charts DOEJO000, SMIJA000, SMIJO000
        settings = practice.write("TransferType=Network\nNetworkResult=" + results() + "\n");
        EXPECT_EQ(test::runCli({"--settings", settings, "init-tables"}).code, 0);
    }

    std::string results() const { return practice.root() + "/results"; }
    void makeResults() { QDir().mkpath(QString::fromStdString(results())); }

    // Every run gets the practice's settings file ahead of the given arguments, and the test waits
    // at most 60 seconds for the program to finish.
    Output cli(const std::vector<std::string>& args) const {
        QStringList list{"--settings", QString::fromStdString(settings)};
        for (const std::string& a : args)
            list << QString::fromStdString(a);
        QProcess process;
        process.start(QUILLORY_CLI_PATH, list);
        process.waitForFinished(60'000);
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    // Collects every entry of the transfer log kept beside the settings file, in the order forEach
    // gives them, so callers can index entries by the count taken before a run.
    std::vector<DbfTransferLog::Entry> logEntries() const {
        std::vector<DbfTransferLog::Entry> entries;
        DbfTransferLog(DbfTransferLog::pathBeside(settings)).forEach([&](const auto& e) {
            entries.push_back(e);
        });
        return entries;
    }

    test::PracticeBuilder practice;
    std::string settings;
};

// A missing object or key gives an undefined value, which reads as 0, false or empty, so such a
// check fails instead of crashing.
QJsonValue at(const QJsonObject& o, const char* object, const char* key) {
    return o.value(object).toObject().value(key);
}

// One expectation per part, each failure showing the whole text, so every missing line is reported
// in a single run.
void contains(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << text;
}

TEST(HelpdeskCommands, StatusTellsTheLastCycleAndWaitingFiles) {
    // One status scenario: how to prepare a fresh practice, the exit code status must give, lines
    // its text must contain, and checks on its JSON form.
    struct Case {
        const char* name;
        std::function<void(Practice&)> prepare;
        int code;
        std::vector<std::string> text;
        std::function<void(const QJsonObject&)> json;
    };
    // The result folder must exist before the cycle, or the cycle fails as in the "failed cycle"
    // case.
    const auto firstRun = [](Practice& t) {
        t.makeResults();
        ASSERT_EQ(t.cli({"cycle"}).code, 0);
    };
    const std::vector<Case> cases = {
        {"all well",
         firstRun,
         0,
         {"channel: Network, result folder ", "collected 3, written 3, unchanged 0, failed 0",
          "last failure: none", "today: patients sent 3, failures 0, queries answered 0",
          "1 .HL7 file(s) wait, the oldest for 0 minute(s)\n"},
         [](const QJsonObject& o) {
             EXPECT_EQ(at(o, "lastCycle", "written").toInt(), 3);
             EXPECT_EQ(at(o, "today", "patientsSent").toInt(), 3);
             EXPECT_EQ(at(o, "resultFolder", "waitingFiles").toInt(), 1);
             EXPECT_FALSE(at(o, "resultFolder", "stale").toBool());
         }},
        {"stale files",
         [&firstRun](Practice& t) {
             firstRun(t);
             // The one file the first run left; moving its time back 45 minutes passes the
             // 30-minute limit, so status exits 1 although the last cycle was ok.
             const std::filesystem::path file = t.results() + "/CPLMPL.HL7";
             std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) -
                                                        std::chrono::minutes(45));
         },
         1,
         {"1 .HL7 file(s) wait, the oldest for 45 minute(s) (stale: more than 30)"},
         [](const QJsonObject& o) {
             EXPECT_EQ(at(o, "resultFolder", "oldestMinutes").toInt(), 45);
             EXPECT_TRUE(at(o, "resultFolder", "stale").toBool());
             EXPECT_TRUE(at(o, "lastCycle", "ok").toBool());
         }},
        {"failed cycle",
         [](Practice& t) { EXPECT_EQ(t.cli({"cycle"}).code, 1); },
         1,
         {"collected 3, written 0, unchanged 0, failed 3", "last cycle failed: Unable to write",
          "(the cycle stopped; 3 charts wait for the next one)",
          "today: patients sent 0, failures 1", "result folder: cannot be read"},
         [](const QJsonObject& o) {
             EXPECT_FALSE(at(o, "lastCycle", "ok").toBool());
             EXPECT_EQ(at(o, "lastFailure", "request").toString(), "Result Folder");
             EXPECT_EQ(at(o, "today", "failures").toInt(), 1);
         }},
    };
    // Each case builds its own practice, so no log, lock or result file passes from one case to
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Practice t;
        c.prepare(t);
        const Output shown = t.cli({"status"});
        const Output json = t.cli({"status", "--json"});
        EXPECT_EQ(shown.code, c.code) << shown.err;
        contains(shown.out, c.text);

        EXPECT_EQ(json.code, c.code);
        QJsonParseError error;
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
        // The JSON "ok" flag must agree with the exit code: true exactly when status exits 0.
        EXPECT_EQ(doc.object().value("ok").toBool(), c.code == 0);
        EXPECT_EQ(doc.object().value("channel").toString(), "Network");
        c.json(doc.object());
    }
}

// A peer's text in the log reaches the terminal with its control bytes escaped as `log` escapes
// them: here a sequence that would retitle the window, and a C1 control in UTF-8.
TEST(HelpdeskCommands, StatusEscapesControlBytesFromTheLog) {
    Practice t;
    t.makeResults();
    // The literal is split so that "31m" is not read into the \x9b hex escape; ESC ] 0;...BEL
    // would retitle a terminal, C2 9B is a C1 control in UTF-8, and 7F is DEL.
    const std::string peer = "\x1b]0;owned\x07 \xc2\x9b"
                             "31m\x7f";
    const std::string escaped = "\\x1b]0;owned\\x07 \\xc2\\x9b31m\\x7f";
    DbfTransferLog(DbfTransferLog::pathBeside(t.settings))
        .appendLogRecord("TCP", "10.0.0.9:4000", "10.0.0.9:4000", peer, "Invalid HL7 Request!");
    // Output passes only if it holds no C0 control other than newline, no DEL and no UTF-8 C1
    // pair.
    const auto safe = [](const std::string& out) {
        for (const char c : out)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7f')
                return false;
        return out.find("\xc2\x9b") == std::string::npos;
    };
    const Output shown = t.cli({"status"});
    EXPECT_TRUE(safe(shown.out)) << shown.out;
    // The escaped text must appear between the log's ": " separators, followed by the result text,
    // as one line.
    contains(shown.out, {": " + escaped + ": Invalid HL7 Request!\n"});
    const Output json = t.cli({"status", "--json"});
    EXPECT_TRUE(safe(json.out)) << json.out;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(at(o, "lastFailure", "request").toString().toStdString(), escaped);
}

// A practice that cannot be read: cycle and resend name the setting and the file to change.
TEST(HelpdeskCommands, MissingPracticeNamesDataPathAndTheSettingsFile) {
    Practice t;
    t.makeResults();
    ASSERT_EQ(t.cli({"cycle"}).code, 0);
    // A folder that is never made, so the practice cannot be read.
    const std::string gone = t.practice.root() + "/gone";
    // The settings file is rewritten under the same name, so later runs of cli read the missing
    // DataPath; the next line checks that the name really matches.
    test::writeSettingsFile(t.practice.root(),
                            "[Options]\nDataPath=" + gone +
                                "\nTransferType=Network\n"
                                "NetworkResult=" +
                                t.results() + "\n",
                            "quillory.NFO");
    ASSERT_EQ(t.settings, t.practice.root() + "/quillory.NFO");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"cycle"},
          std::vector<std::string>{"resend", "DOEJO000", "SMIJA000"}}) {
        SCOPED_TRACE(args.front());
        const Output run = t.cli(args);
        EXPECT_EQ(run.code, 1);
        // The error must name the setting, its value and the settings file to edit.
        contains(run.err, {"DataPath \"" + gone + "\" in " + t.settings + "; change it"});
        // The practice's fault is told once, not once for every chart named.
        EXPECT_EQ(run.err.find("SMIJA000"), std::string::npos) << run.err;
    }
}

// Either every chart is delivered and recorded, or nothing at all.
TEST(HelpdeskCommands, ResendDeliversAllNamedChartsOrNothing) {
    Practice t;
    t.makeResults();
    // A resend before any cycle must be refused, and the result folder must stay empty.
    const Output early = t.cli({"resend", "DOEJO000"}); // would spoil the first run's one file
    EXPECT_EQ(early.code, 1);
    EXPECT_NE(early.err.find("no cycle has sent the practice yet"), std::string::npos) << early.err;
    ASSERT_TRUE(QDir(QString::fromStdString(t.results())).isEmpty());
    // The first cycle writes one file; pickUp then takes it, so later counts see only what each
    // resend delivers.
    ASSERT_EQ(t.cli({"cycle"}).code, 0); // a first run: everything is sent and unchanged since
    test::LabInbox lab(t.results());
    lab.pickUp();
    struct Case {
        const char* name;
        std::vector<std::string> charts;
        bool holdLock;
        int code;
        std::string err;
        std::size_t files;
    };
    // Cases run in order on one practice; the first two must deliver nothing, so the third is each
    // chart's second message.
    const std::vector<Case> cases = {
        {"a cycle holds the lock", {"DOEJO000", "SMIJA000"}, true, 1, "a cycle is running", 0},
        {"a missing chart", {"DOEJO000", "NOSUCH", "SMIJA000"}, false, 1, "chart NOSUCH: ", 0},
        {"two charts", {"DOEJO000", "SMIJA000"}, false, 0, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t logBefore = t.logEntries().size();
        Output run;
        {
            // The lock lives only inside this block, so it is released before the checks; without
            // holdLock no lock is taken.
            const auto lock =
                c.holdLock
                    ? platform::LockFile::tryAcquire(NetworkShareCycle::lockPathBeside(t.settings))
                    : nullptr;
            std::vector<std::string> args{"resend"};
            args.insert(args.end(), c.charts.begin(), c.charts.end());
            run = t.cli(args);
        }
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        // The number of files the lab picks up must equal the files expected: none when a resend
        // fails.
        EXPECT_EQ(std::size_t(lab.pickUp()), c.files);
        const auto log = t.logEntries();
        // Each delivered file adds exactly one log entry, and a refused resend adds none.
        ASSERT_EQ(log.size() - logBefore, c.files);
        DbfSentDataTable sent(DbfSentDataTable::pathBeside(t.settings));
        for (std::size_t i = 0; i < c.files; ++i) {
            // Log entries follow the order the charts were named on the command line.
            EXPECT_EQ(log[logBefore + i].request, c.charts[i]);
            EXPECT_EQ(log[logBefore + i].result, "Demographics Exported Successfully");
            EXPECT_EQ(lab.messagesOf(c.charts[i]).size(), 2u); // the first run's, then this
            // The sent-data record for each chart must match the last message the lab received for
            // it.
            EXPECT_EQ(sent.find(c.charts[i]), lab.messagesOf(c.charts[i]).back());
        }
    }
    // The lab must have seen no fault in any message over the whole test.
    EXPECT_TRUE(lab.problems().empty());
}

} // namespace
} // namespace quillory
