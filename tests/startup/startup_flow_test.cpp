/*
 * Drives the start-up flow against a complete installation laid out in a temporary folder. Each
 * test builds one installation, may spoil a single piece of it, then constructs the flow with
 * scripted dialogs and a recording view, which runs start() at once. Assertions read back what the
 * flow left behind: the dialog captions and texts, the problems and errors passed to the view, the
 * options stored in the settings file, and the channel host's running channel, cycle and sent
 * data. Answers and Setup outcomes are queued before start(), in the order the questions are
 * expected.
 */
#include "startup/StartupFlow.h"
#include "support/ApplicationEnvironment.h"

#include "channels/ChannelHost.h"
#include "channels/DbfSentDataTable.h"
#include "cli/DemoPractice.h"
#include "log/DbfTransferLog.h"
#include "platform/ads/AdtWriter.h"
#include "platform/dbase/LocalTables.h"
#include "practice/MedisoftSchema.h"
#include "settings/Options.h"
#include "startup/LogCommands.h"
#include "startup/StartupTexts.h"
#include "support/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace quillory::startup {
namespace {

namespace fs = std::filesystem;

// Registers one QCoreApplication for the whole test program as a gtest environment during static
// initialisation; the bool exists only so the call can run from a namespace-scope initialiser.
[[maybe_unused]] const bool applicationInstalled =
    quillory::test::installApplication<QCoreApplication>("test_startup");

// Implements both StartupView and LoggingMenu, so one object fills both view arguments of
// StartupFlow, and it records every call for the assertions.
class RecordingView : public StartupView, public LoggingMenu {
public:
    void showSplash() override { ++splashes; }
    void setSetupEnabled(bool enabled) override { setupEnabled = enabled; }
    void showTrayIcon() override { trayIcon = true; }
    void showError(const std::string& message) override { errors.push_back(message); }
    void logProblem(const std::string& caption, const std::string& detail) override {
        problems.push_back(caption + ": " + detail);
    }
    // Only the checked state is kept; the second flag and setOnEnabled leave no trace.
    void setChecked(bool on, bool) override { onChecked = on; }
    void setOnEnabled(bool) override {}

    int splashes = 0;
    // setupEnabled starts true, so a later EXPECT_TRUE on it fails only when the flow's last call
    // disabled Setup.
    bool setupEnabled = true, trayIcon = false, onChecked = false;
    std::vector<std::string> errors, problems;
};

// A demo Medisoft installation, the program's folder with its tables, Version.txt and settings,
// and a registry stand-in that names the root folder.
class Installation {
public:
    // Order matters: the program folder must exist before the log and sent-data tables are created
    // beside the settings path inside it, and the result folder must exist before the settings
    // name it. The result is a baseline that start() accepts, as the first test checks.
    Installation() {
        cli::createDemoPractice({root(), 5, 1});
        fs::create_directory(programDir());
        dbase::createLogTable(DbfTransferLog::pathBeside(settingsPath()));
        dbase::createSentDataTable(DbfSentDataTable::pathBeside(settingsPath()));
        writeFile(programDir() + "/Version.txt", "15.0.0.211\r\n15.00\r\n");
        fs::create_directory(results());
        writeRegistry("Root Data Path=" + root());
        writeSettings("DataPath=" + practice() +
                      "\nTransferType=Network\nNetworkResult=" + results() + "\n");
    }

    // Every path lies under the one QTemporaryDir, so each Installation has its own files and
    // removes them when destroyed.
    std::string root() const { return dir_.path().toStdString() + "/MediData"; }
    std::string practice() const { return root() + "/DEMO"; }
    std::string programDir() const { return dir_.path().toStdString() + "/program"; }
    std::string settingsPath() const { return programDir() + "/quillory.NFO"; }
    std::string results() const { return dir_.path().toStdString() + "/results"; }
    std::string registryFile() const { return dir_.path().toStdString() + "/registry.ini"; }

    // Truncates any earlier content; binary mode keeps "\r\n" exactly as written.
    static void writeFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Overwrites bytes in place without truncating; opening with in|out does not create the file,
    // so the path must already exist.
    static void patchFile(const std::string& path, std::size_t offset, const std::string& bytes) {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(std::streamoff(offset));
        file.write(bytes.data(), std::streamsize(bytes.size()));
    }
    // An empty values string leaves the section with no key at all, which is the "no registry
    // value" case.
    void writeRegistry(const std::string& values) const {
        writeFile(registryFile(), "[Software\\MediSoft]\n" + values + "\n");
    }
    // Replaces the whole settings file, so any option left out of the string is absent afterwards.
    void writeSettings(const std::string& options) const {
        writeFile(settingsPath(), "[Options]\n" + options);
    }
    // Rewrites the products table under the root with one row per (version, year), each stamped
    // January 1 of that year.
    void writeProducts(const std::vector<std::pair<std::string, int>>& versions) const {
        ads::AdtWriter writer(root() + "/rgnpds.adt", schema::productFields());
        for (const auto& [version, year] : versions)
            writer.append({ads::Value::ofText("MEDISOFT"), ads::Value::ofText(version),
                           ads::Value::ofTimestamp({year, 1, 1, 0, 0, 0, 0})});
        writer.finish();
    }
    // Reads back through the same settings reader, so assertions see what the flow stored.
    std::string setting(const OptionKey& key) const {
        return readOption(SettingsFile(settingsPath()), key);
    }

    platform::Registry registry() const { return {registryFile(), "/nonexistent"}; }

private:
    QTemporaryDir dir_;
};

// dialogs and view are declared before flow, so they exist when flow is built and outlive it.
struct StartupRun {
    test::ScriptedDialogs dialogs;
    RecordingView view;
    std::unique_ptr<StartupFlow> flow;
    bool started = false;

    // start() runs inside the constructor, so answers and Setup outcomes must be queued before the
    // flow is made.
    StartupRun(const Installation& install, std::deque<bool> answers = {},
               std::deque<SetupOutcome> setups = {}) {
        dialogs.answers = std::move(answers);
        dialogs.setups = std::move(setups);
        flow = std::make_unique<StartupFlow>(install.settingsPath(), install.programDir(),
                                             install.registry(), dialogs, view, view);
        started = flow->start();
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> all;
        for (const auto& shown : dialogs.shown)
            all.push_back(shown.caption);
        return all;
    }
};

// Builds an Applied Setup outcome. oldDataPath is the practice path stored before the change, the
// result folder is always the installation's, and extra fills both the TCP and the serial port.
SetupOutcome applied(const Installation& install, const std::string& type,
                     const std::string& dataPath, const std::string& extra = {}) {
    SetupOutcome outcome;
    outcome.result = SetupOutcome::Result::Applied;
    outcome.oldDataPath = install.setting(option::dataPath);
    outcome.choices.transferType = type;
    outcome.choices.dataPath = dataPath;
    outcome.choices.networkResult = install.results();
    outcome.choices.tcpPort = extra;
    outcome.choices.commPort = extra;
    return outcome;
}

// A fault made in a fresh installation, and the box it must lead to.
struct FaultCase {
    const char* name;
    std::function<void(Installation&)> spoil;
    const char* caption;
    const char* text;       // nullptr: the start-up error report with the error's own text
    // The default "" is found at position 0 of any text, so the check on it passes for cases that
    // set no fault.
    const char* fault = ""; // part of that error's text
};

TEST(StartupFlow, ValidSettingsStartTheNetworkChannelAndTheTrayIcon) {
    Installation install;
    StartupRun run(install);
    // On failure, prints the first box's text to show why start() refused.
    ASSERT_TRUE(run.started) << (run.dialogs.shown.empty() ? "" : run.dialogs.shown[0].text);
    EXPECT_EQ(run.view.splashes, 1);
    EXPECT_TRUE(run.view.trayIcon);
    EXPECT_TRUE(run.view.onChecked); // Logging absent reads as on
    EXPECT_TRUE(run.dialogs.shown.empty());
    EXPECT_EQ(run.flow->host().runningChannel(), TransferType::Network);
    EXPECT_TRUE(run.flow->host().cycleScheduled());
}

// Faults that end the program with one box after the splash.
TEST(StartupFlow, MedisoftFaultsEndTheProgramWithTheirMessage) {
    const FaultCase cases[] = {
        {"no registry stand-in", [](Installation& i) { fs::remove(i.registryFile()); },
         kNotInstalledCaption, kNotInstalled},
        {"no registry value", [](Installation& i) { i.writeRegistry(""); }, kNotInstalledCaption,
         kNotInstalled},
        {"root folder missing",
         [](Installation& i) { i.writeRegistry("Root Data Path=" + i.root() + "-gone"); },
         kBadRootCaption, kBadRoot},
        {"root file missing", [](Installation& i) { fs::remove(i.root() + "/rginf.adt"); },
         kRootFilesCaption, kRootFiles},
        {"Version.txt missing",
         [](Installation& i) { fs::remove(i.programDir() + "/Version.txt"); }, kFileErrorCaption,
         kFileError},
        {"Medisoft version not listed",
         [](Installation& i) {
             i.writeProducts({{"15.0.0.999", 2011}});
         },
         kBadVersionCaption, kBadMedisoftVersion},
        {"listed version not 15",
         [](Installation& i) {
             // Both lines of the new Version.txt have product rows, yet the expected box is still
             // the bad-version one.
             i.writeProducts({{"15.0.0.211", 2010}, {"16.00", 2012}});
             Installation::writeFile(i.programDir() + "/Version.txt", "15.0.0.211\n16.00\n");
         },
         kBadVersionCaption, kBadMedisoftVersion},
        {"log table missing",
         [](Installation& i) { fs::remove(DbfTransferLog::pathBeside(i.settingsPath())); },
         kStartupErrorCaption, nullptr},
        {"log memo header damaged",
         [](Installation& i) {
             // The two bytes written at offset 20 make the memo header's block size read as 1, as
             // the expected fault text states.
             Installation::patchFile(i.programDir() + "/log.dbt", 20, std::string("\1\0", 2));
         },
         kStartupErrorCaption, nullptr, "/log.dbt: memo block size 1 is not 512"},
        {"sent-data memo header damaged",
         [](Installation& i) {
             // Here the bytes go at offset 6 in the opposite order, and the expected text again
             // reads the block size as 1.
             Installation::patchFile(i.programDir() + "/ZAVPatData.fpt", 6, std::string("\0\1", 2));
         },
         kStartupErrorCaption, nullptr, "/ZAVPatData.fpt: memo block size 1 is not 64"},
    };
    // A fresh Installation per case keeps one spoil from reaching the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation install;
        c.spoil(install);
        StartupRun run(install);
        EXPECT_FALSE(run.started);
        EXPECT_FALSE(run.view.trayIcon);
        // Exactly one box: the fault ends the program without a Setup dialog or a question first.
        ASSERT_EQ(run.dialogs.shown.size(), 1u);
        EXPECT_EQ(run.dialogs.shown[0].caption, c.caption);
        if (c.text)
            EXPECT_EQ(run.dialogs.shown[0].text, c.text);
        else
            EXPECT_EQ(run.dialogs.shown[0].text.rfind(kStartupError, 0), 0u);
        EXPECT_NE(run.dialogs.shown[0].text.find(c.fault), std::string::npos)
            << run.dialogs.shown[0].text;
        // What was wrong, for stderr; without Medisoft, the file that was looked in.
        ASSERT_EQ(run.view.problems.size(), 1u);
        // RecordingView joins caption and detail with ": ", so the problem must begin with the
        // box's caption.
        EXPECT_EQ(run.view.problems[0].rfind(c.caption + std::string(": "), 0), 0u);
        // For the not-installed cases the detail must also name the registry file that was read.
        if (c.caption == std::string(kNotInstalledCaption)) {
            EXPECT_NE(run.view.problems[0].find(install.registryFile()), std::string::npos)
                << run.view.problems[0];
        }
    }
}

// The Setup dialog cannot mend a key that only the settings file holds, so the program ends,
// naming the key and its value.
TEST(StartupFlow, AnUnreadableTcpRestrictionEndsTheProgram) {
    Installation install;
    // Two networks joined by ";" are parsed as one value and rejected, and the expected text
    // quotes that whole value twice.
    install.writeSettings(
        "DataPath=" + install.practice() +
        "\nTransferType=TCP\nTCPPort=5000\nTCPAllowFrom=10.0.0.0/8;10.1.0.0/16\n");
    // A Yes is queued, yet only one box appears, so this fault is never asked as a question.
    StartupRun run(install, {true});
    EXPECT_FALSE(run.started);
    ASSERT_EQ(run.dialogs.shown.size(), 1u);
    EXPECT_EQ(run.dialogs.shown[0].caption, kBadTcpSettingsCaption);
    EXPECT_EQ(run.dialogs.shown[0].text,
              std::string(kBadTcpSettings) +
                  "TCPAllowFrom \"10.0.0.0/8;10.1.0.0/16\": \"10.0.0.0/8;10.1.0.0/16\" is neither "
                  "an address nor a network (such as 192.168.1.20, 10.0.0.0/8, ::1 or fd00::/8)" +
                  kBadTcpSettingsEnd);
    // No channel runs after this refusal.
    EXPECT_EQ(run.flow->host().runningChannel(), TransferType::None);
}

// Settings faults are questions: No ends the program, Yes goes back to the Setup dialog.
TEST(StartupFlow, SettingsFaultsAskWhetherToSetUpAgain) {
    QTcpServer occupant;
    // Port 0 lets the system choose a free port; the listening server keeps it taken while the
    // "TCP port in use" case runs.
    ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4, 0));
    const std::string busyPort = std::to_string(occupant.serverPort());
    const FaultCase cases[] = {
        {"practice folder without mwopt.adt",
         [](Installation& i) { fs::remove(i.practice() + "/mwopt.adt"); }, kBadPracticeCaption,
         kBadPractice},
        {"transfer type empty",
         [](Installation& i) {
             SettingsFile s(i.settingsPath());
             // Clears only the transfer type and keeps the other stored options.
             writeOption(s, option::transferType, "");
         },
         kBadTransferTypeCaption, kBadTransferType},
        {"data version not listed",
         [](Installation& i) {
             // Version.txt with a single line.
             Installation::writeFile(i.programDir() + "/Version.txt", "15.0.0.211\n");
         },
         kBadVersionCaption, kBadDataVersion},
        {"serial port that cannot open",
         [](Installation& i) {
             i.writeSettings("DataPath=" + i.practice() +
                             "\nTransferType=Serial\nCommPort=COM12\n");
         },
         kBadCommPortCaption, kBadCommPort},
        {"TCP port in use",
         [&](Installation& i) {
             i.writeSettings("DataPath=" + i.practice() +
                             "\nTransferType=TCP\nTCPPort=" + busyPort + "\n");
         },
         kBadTcpPortCaption, kTcpPortRefused},
        {"TCP port that is no number",
         [](Installation& i) {
             i.writeSettings("DataPath=" + i.practice() + "\nTransferType=TCP\nTCPPort=abc\n");
         },
         kBadTcpPortCaption, kTcpPortUnusable},
        {"result folder missing", [](Installation& i) { fs::remove_all(i.results()); },
         kBadNetworkPathCaption, kBadNetworkPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs twice, answering the question No and then Yes.
        for (const bool yes : {false, true}) {
            Installation install;
            c.spoil(install);
            // The first answer goes to the fault question. After Yes, the Setup dialog shows with
            // no scripted outcome, and the repeated question takes the second answer, No, which
            // ends the program.
            StartupRun run(install, {yes, false});
            EXPECT_FALSE(run.started);
            // Without a transfer type the Setup dialog comes first.
            std::vector<std::string> expected;
            // Read after start(); among these cases only "transfer type empty" still has an empty
            // type, since Setup was closed unchanged.
            if (install.setting(option::transferType).empty())
                expected.push_back("Setup");
            expected.push_back(c.caption);
            // Yes: the Setup dialog (closed unchanged), then the same question again.
            if (yes)
                expected.insert(expected.end(), {"Setup", c.caption});
            EXPECT_EQ(run.captions(), expected);
            // The first box that is not Setup is the fault question, and its text must be the
            // case's text.
            const auto question = std::find_if(run.dialogs.shown.begin(), run.dialogs.shown.end(),
                                               [](const auto& s) { return s.caption != "Setup"; });
            ASSERT_NE(question, run.dialogs.shown.end());
            EXPECT_EQ(question->text, c.text);
        }
    }
}

TEST(StartupFlow, NoSettingsOpenTheSetupDialogAtOnce) {
    Installation install;
    // An empty settings file has no options at all, so Setup opens before any check. After it, the
    // practice question takes the single No.
    install.writeSettings("");
    StartupRun run(install, {false});
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.captions(), (std::vector<std::string>{"Setup", kBadPracticeCaption}));
}

TEST(StartupFlow, ApplyStoresEveryChoiceAndAnotherPracticeStartsAFirstRun) {
    Installation install;
    const std::string other = install.practice() + "2";
    // A copy of the demo practice under another folder, so Setup can choose a different valid
    // practice.
    fs::copy(install.practice(), other);
    {
        // The block closes the table before the flow opens it; the stored row lets the test see it
        // emptied.
        DbfSentDataTable sent(DbfSentDataTable::pathBeside(install.settingsPath()));
        sent.store("OLD", "x");
    }
    SettingsFile(install.settingsPath())
        .writeDateTime("Options", "Last Pull Date", {2020, 1, 1, 8, 0, 0, 0});
    // DataPath is empty, so start() opens Setup, where the queued Applied outcome chooses the
    // copy.
    install.writeSettings("TransferType=Network\nDataPath=\nLast Pull Date=2020-01-01 08:00:00\n");
    StartupRun run(install, {}, {applied(install, "Network", other)});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(install.setting(option::dataPath), other);
    EXPECT_EQ(install.setting(option::networkResult), install.results());
    EXPECT_EQ(install.setting(option::casePullBy), "CaseByDateMod");
    EXPECT_EQ(install.setting(option::lastPullDate), "1899-12-30");
    // Changing the practice empties the sent data, which is the first run the test name refers to.
    EXPECT_TRUE(run.flow->host().sentData().isEmpty());
    // Noted as the new practice's sent data, so that no cycle empties it again.
    std::ifstream note(install.programDir() + "/ZAVPatData.practice");
    // Reads the whole note file into one string.
    const std::string noted{std::istreambuf_iterator<char>(note), {}};
    EXPECT_NE(noted.find("DataPath=" + other + "\n"), std::string::npos) << noted;

    // The same practice again changes neither.
    run.flow->host().sentData().store("KEPT", "x");
    run.dialogs.setups.push_back(applied(install, "Network", other));
    EXPECT_TRUE(run.flow->runSetupCommand());
    EXPECT_FALSE(run.flow->host().sentData().isEmpty());
    EXPECT_TRUE(run.view.setupEnabled);
}

TEST(StartupFlow, SetupCommandRestartsTheStoredChannelAfterAnError) {
    Installation install;
    StartupRun run(install);
    ASSERT_TRUE(run.started);
    // A dictionary that cannot be opened makes the data-version check throw.
    fs::remove(install.practice() + "/mwddf.add");
    // The Setup command still returns true; the failure goes to view.errors, naming the dictionary
    // file, and the stored Network channel runs again.
    EXPECT_TRUE(run.flow->runSetupCommand());
    ASSERT_EQ(run.view.errors.size(), 1u);
    EXPECT_NE(run.view.errors[0].find("mwddf.add"), std::string::npos) << run.view.errors[0];
    EXPECT_EQ(run.flow->host().runningChannel(), TransferType::Network);
    EXPECT_TRUE(run.view.setupEnabled);
}

} // namespace
} // namespace quillory::startup
