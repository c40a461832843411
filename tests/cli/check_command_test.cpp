/*
 * Runs the command-line program's check, status and cycle commands on temporary demo practices and
 * asserts on their exit codes and output text. The first test builds a practice, a registry file
 * under a redirected XDG_CONFIG_HOME and a settings file. It then spoils one setting at a time,
 * runs check, and mends the setting again, expecting each failure to say what to change.
 * SetUpPractice gives the other two tests a practice with initialised tables and a settings file
 * that they rewrite for each case, varying TransferType and the TCP settings.
 */
#include "cli/DemoPractice.h"

#include "support/CliRunner.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace quillory::cli {
namespace {

namespace fs = std::filesystem;

TEST(CheckCommand, PrintsEveryCheckUntilTheFirstFailure) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    createDemoPractice({base + "/MediData", 5, 1});
    fs::create_directories(base + "/config/quillory");
    // Root Data Path points at the demo MediData folder. The check finds this file under
    // XDG_CONFIG_HOME/quillory, which is set further down.
    std::ofstream(base + "/config/quillory/registry.ini")
        << "[Software\\MediSoft]\nRoot Data Path=" << base << "/MediData\n";
    std::ofstream(base + "/Version.txt") << "15.0.0.211\n15.00\n";
    fs::create_directory(base + "/results");
    const std::string settings = base + "/quillory.NFO";
    // Rewrites the whole settings file with the given TransferType. The cases below use it both to
    // spoil the file and to restore it, which also drops any line a case appended.
    const auto writeSettings = [&](const char* type) {
        std::ofstream(settings) << "[Options]\nDataPath=" << base
                                << "/MediData/DEMO\nTransferType=" << type
                                << "\nNetworkResult=" << base << "/results\n";
    };
    writeSettings("Network");
    // Saved so the variable can be restored at the end. The value is copied into keep because
    // setenv may invalidate the pointer getenv returned.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);

    // Before init-tables has run, check stops at its first check. Its output starts with the
    // tables line and names the init-tables command to run.
    const test::CliResult missingTables = test::runCli({"--settings", settings, "check"}, base);
    EXPECT_EQ(missingTables.code, Failure);
    EXPECT_EQ(missingTables.out.rfind("tables: error: ", 0), 0u) << missingTables.out;
    EXPECT_NE(missingTables.out.find(" init-tables"), std::string::npos) << missingTables.out;

    // init-tables creates the tables beside the settings file, so it needs no working folder.
    ASSERT_EQ(test::runCli({"--settings", settings, "init-tables"}).code, Success);
    const test::CliResult passed = test::runCli({"--settings", settings, "check"}, base);
    EXPECT_EQ(passed.code, Success) << passed.out;
    // Once the tables exist every check line is printed, and with an empty result folder no
    // warning appears.
    for (const char* line :
         {"tables: ok", "Medisoft installation: ok", "Medisoft version: ok", "practice: ok",
          "transfer type: ok", "data version: ok", "channel: ok (Network)"})
        EXPECT_NE(passed.out.find(line), std::string::npos) << line << "\n" << passed.out;
    EXPECT_EQ(passed.out.find("warning"), std::string::npos) << passed.out;

    // A file the laboratory has left longer than the limit is no fault of the set-up, but said.
    const std::string waitingFile = base + "/results/A.HL7";
    std::ofstream(waitingFile) << "MSH|\r";
    // Back-dated by 45 minutes so that the file counts as waiting too long. The expected warning
    // quotes that same age.
    fs::last_write_time(waitingFile, fs::file_time_type::clock::now() - std::chrono::minutes(45));
    const test::CliResult stale = test::runCli({"--settings", settings, "check"}, base);
    // Removed before the expectations run, so the cases below start with an empty result folder
    // even when this one fails.
    fs::remove(waitingFile);
    EXPECT_EQ(stale.code, Success) << stale.out;
    EXPECT_NE(stale.out.find("\nwarning: 1 file has waited in " + base +
                             "/results for 45 minutes: the laboratory's software may have "
                             "stopped\n"),
              std::string::npos)
        << stale.out;

    // Set-ups that fail later must fail here, each saying what to change, and asking nothing.
    const struct {
        const char* name;
        // spoil breaks one setting before check runs. mend runs straight after check, before any
        // expectation, so a failing case cannot leave its damage for the next one.
        std::function<void()> spoil, mend;
        const char* line;
    } cases[] = {
        {"no result folder", [&] { fs::remove_all(base + "/results"); },
         [&] { fs::create_directory(base + "/results"); }, "channel: Invalid Network Path: "},
        {"result folder not writable",
         [&] {
             // Root writes through permission bits, not onto a read-only file system.
             if (std::system(
                     ("mount -t tmpfs -o ro tmpfs '" + base + "/results' 2>/dev/null").c_str()) !=
                 0)
                 fs::permissions(base + "/results", fs::perms::owner_read | fs::perms::owner_exec);
         },
         [&] {
             // umount fails when no tmpfs was mounted, and that means spoil changed the permission
             // bits instead; those are restored here.
             if (std::system(("umount '" + base + "/results' 2>/dev/null").c_str()) != 0)
                 fs::permissions(base + "/results", fs::perms::owner_all);
         },
         "result folder: Invalid Network Path: cannot write into "},
        {"StaleResultMinutes not a number",
         [&] { std::ofstream(settings, std::ios::app) << "StaleResultMinutes=soon\n"; },
         [&] { writeSettings("Network"); }, "waiting files: error: StaleResultMinutes is \"soon\""},
        {"transfer type in lower case", [&] { writeSettings("network"); },
         [&] { writeSettings("Network"); },
         "transfer type: Invalid Transfer Type: TransferType is \"network\" in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        const test::CliResult failed = test::runCli({"--settings", settings, "check"}, base);
        c.mend();
        EXPECT_EQ(failed.code, Failure);
        EXPECT_NE(failed.out.find(c.line), std::string::npos) << failed.out;
        EXPECT_NE(failed.out.find("; change "), std::string::npos) << failed.out;
        // A quoted "Yes" in the output would be a question put to the user, and check must not ask
        // any.
        EXPECT_EQ(failed.out.find("\"Yes\""), std::string::npos) << failed.out;
    }

    // The service's checks need no registry stand-in; a user without one reads the machine's.
    ::setenv("XDG_CONFIG_HOME", (base + "/nowhere").c_str(), 1);
    // With --service the Medisoft checks are skipped. The command therefore passes even though
    // XDG_CONFIG_HOME now points at a folder without a registry file.
    const test::CliResult service =
        test::runCli({"--settings", settings, "check", "--service"}, base);
    EXPECT_EQ(service.code, Success) << service.out;
    EXPECT_EQ(service.out.find("Medisoft"), std::string::npos) << service.out;
    // Without --service the same settings fail, and the message names both the per-user path and
    // the /etc path.
    const test::CliResult user = test::runCli({"--settings", settings, "check"}, base);
    EXPECT_EQ(user.code, Failure);
    EXPECT_NE(user.out.find("/nowhere/quillory/registry.ini (or else /etc/quillory/registry.ini)"),
              std::string::npos)
        << user.out;
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);

    // A TCP channel open to every address and everyone passes, with a warning.
    QTcpServer probe;
    // Takes any free port and closes it again at once, leaving the port number unused for the TCP
    // channel checked below.
    ASSERT_TRUE(probe.listen(QHostAddress::AnyIPv4, 0));
    const std::string port = std::to_string(probe.serverPort());
    probe.close();
    const std::string warning = "warning: the TCP channel listens on every address for everyone";
    const std::pair<const char*, bool> tcpCases[] = {
        {"", true},
        {"TCPBind=127.0.0.1\n", false},
        {"TCPAllowFrom=192.168.1.0/24\n", false},
        {"TCPBind=0.0.0.0\nTCPAllowFrom=0.0.0.0/0\n", true},
    };
    // The settings file is rewritten without NetworkResult, so only the TCP lines decide the
    // channel check.
    for (const auto& [restriction, warned] : tcpCases) {
        std::ofstream(settings) << "[Options]\nDataPath=" << base
                                << "/MediData/DEMO\nTransferType=TCP\nTCPPort=" << port << "\n"
                                << restriction;
        const test::CliResult tcp = test::runCli({"--settings", settings, "check"}, base);
        EXPECT_EQ(tcp.code, Success) << tcp.out;
        EXPECT_NE(tcp.out.find("channel: ok (TCP)"), std::string::npos) << tcp.out;
        EXPECT_EQ(tcp.out.find(warning) != std::string::npos, warned) << restriction << tcp.out;
    }

    // Restores XDG_CONFIG_HOME, or removes it if it was unset before the test.
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// A demo practice with its tables and a result folder, for the commands that read TransferType.
class SetUpPractice {
public:
    // Builds the practice, writes Network settings and creates the tables. It then reserves a
    // loopback port number for write to use. The first write runs while port is still empty, which
    // is acceptable because the channel there is Network.
    SetUpPractice() {
        createDemoPractice({base + "/MediData", 3, 1});
        fs::create_directory(base + "/results");
        write("Network", "");
        EXPECT_EQ(test::runCli({"--settings", settings, "init-tables"}).code, Success);
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = std::to_string(probe.serverPort());
    }

    // extra comes first: of two lines with one key, the first counts.
    void write(const std::string& type, const std::string& extra) const {
        // TCPBind is always the loopback address, so a case can override it only by putting its
        // own TCPBind in extra.
        std::ofstream(settings) << "[Options]\n"
                                << extra << "DataPath=" << base
                                << "/MediData/DEMO\nTransferType=" << type
                                << "\nNetworkResult=" << base
                                << "/results\nTCPBind=127.0.0.1\nTCPPort=" << port << "\n";
    }
    test::CliResult cli(const std::string& command) const {
        return test::runCli({"--settings", settings, command}, base);
    }

    // dir must stay declared before base and settings, because members are initialised in
    // declaration order and their initialisers read dir.path().
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string settings = base + "/quillory.NFO";
    std::string port;
};

// Every command reads TransferType alike: one of the three names, letter case counting, or
// refused. The settings file's own blanks around a value never count.
TEST(CheckCommand, EveryCommandReadsTransferTypeAlike) {
    SetUpPractice t;
    // Expected exit codes of status, cycle and check --service. "Network " passes because trailing
    // blanks are ignored. TCP passes status and check but cycle fails.
    const struct {
        const char* type;
        int status, cycle, check;
    } cases[] = {
        {"Network", Success, Success, Success}, {"Network ", Success, Success, Success},
        {"Netwrok", Failure, Failure, Failure}, {"network", Failure, Failure, Failure},
        {"TCP", Success, Failure, Success},     {"", Failure, Failure, Failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("TransferType \"") + c.type + "\"");
        t.write(c.type, "");
        const test::CliResult status = t.cli("status");
        EXPECT_EQ(status.code, c.status) << status.out << status.err;
        // Each refused TransferType must be reported by status with the three allowed names and
        // the settings file's path.
        if (c.status == Failure) {
            EXPECT_NE(status.out.find("TransferType in " + t.settings +
                                      " must be Network, TCP or Serial"),
                      std::string::npos)
                << status.out;
        }
        EXPECT_EQ(t.cli("cycle").code, c.cycle);
        // check runs with --service because this fixture writes no registry file.
        const test::CliResult check =
            test::runCli({"--settings", t.settings, "check", "--service"}, t.base);
        EXPECT_EQ(check.code, c.check) << check.out;
    }
}

// A TCP setting that cannot be used names itself, why, and the file to change.
TEST(CheckCommand, NamesTheBadTcpSetting) {
    SetUpPractice t;
    const struct {
        const char* setting;
        const char* reason;
    } cases[] = {
        {"TCPMaxConnections=0", "TCPMaxConnections \"0\" is not a number from 1 to 1024"},
        {"TCPBind=nowhere", "TCPBind \"nowhere\" is not an IP address"},
        {"TCPAllowFrom=10.0.0.0/99", "TCPAllowFrom \"10.0.0.0/99\": \"10.0.0.0/99\" is neither"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // The key is the text before '='; for example, "TCPBind=nowhere" gives "TCPBind". The
        // failure must ask for that key to be changed.
        const std::string key = std::string(c.setting).substr(0, std::string(c.setting).find('='));
        t.write("TCP", std::string(c.setting) + "\n");
        const test::CliResult check =
            test::runCli({"--settings", t.settings, "check", "--service"}, t.base);
        EXPECT_EQ(check.code, Failure);
        EXPECT_NE(check.out.find("channel: Invalid TCP Settings: " + std::string(c.reason)),
                  std::string::npos)
            << check.out;
        EXPECT_NE(check.out.find("; change " + key + " in " + t.settings + "\n"), std::string::npos)
            << check.out;
    }
}

} // namespace
} // namespace quillory::cli
