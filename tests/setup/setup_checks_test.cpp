/*
 * Table-driven test of firstSetupProblem, the check run on Apply. Each case fills the five setup
 * entries and names the check that should fail first, or 0 for none. Placeholders for the result
 * folder become real paths in a temporary folder. The caption, message, page and focused field for
 * each check come from one map keyed by that number. The cases fix the order: a transfer method
 * first, then a practice, then only the selected channel's own check, so a serial or TCP setup
 * passes even with a missing result folder.
 */
#include "setup/SetupChecks.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace quillory::setup {
namespace {

using T = TransferType;

// Matched field by field against the returned problem.
struct Expected {
    const char* caption;
    const char* message;
    SetupPage page;
    SetupField focus;
};

// What each check shows and where it takes the user.
const std::map<int, Expected> checks = {
    {1,
     {"No Transfer Method",
      "No transfer method has been selected.  Please select a transfer method and try again.",
      SetupPage::TransferMethod, SetupField::None}},
    {2,
     {"No Practice", "Please select the practice to attach to the bridge.", SetupPage::Practice,
      SetupField::Practice}},
    {3,
     {"No Serial Port",
      "There is no serial port selected for transfer.  Please select a serial port and try "
      "again.",
      SetupPage::SerialPort, SetupField::SerialPort}},
    {4,
     {"Network Path Error",
      "One of the network paths is not valid, or does not exist.  Please check the paths and "
      "try again.",
      SetupPage::NetworkShare, SetupField::ResultFolder}},
    {5,
     {"No TCP Port",
      "There is no TCP Port selected for transfer.  Please select a TCP Port and try again.",
      SetupPage::TcpIp, SetupField::TcpPort}},
    {6,
     {"Invalid TCP Port",
      "The TCP Port specified is invalid.  Please select a TCP Port between 1 and 65535 and try "
      "again.",
      SetupPage::TcpIp, SetupField::TcpPort}},
    {7,
     {"Invalid TCP Port",
      "The TCP Port specified is invalid, or already in use.  Please select a different TCP Port "
      "and try again.",
      SetupPage::TcpIp, SetupField::TcpPort}},
};

// "<folder>" stands for an existing folder, "<file>" for a file, "<missing>" for nothing.
struct Case {
    const char* name;
    T type;
    const char* practice;
    const char* port;
    const char* result;
    const char* tcpPort;
    int failingCheck; // 0 when Apply closes the dialog
};

// TCP ports go through two checks. Text that does not parse as a number fails check 6, including
// one leading blank or more digits than 32 bits hold. A parsed number outside 1 to 65535 fails
// check 7, so -1, 0, 00000 and 65536 all do. Leading zeros parse, so 08080 passes.
const Case cases[] = {
    {"no method comes first", T::None, "", "", "", "", 1},
    {"no practice", T::Network, "", "ttyS0", "<folder>", "80", 2},
    {"practice before the TCP port", T::Tcp, "", "", "", "", 2},
    {"serial without port", T::Serial, "Clinic", "", "<folder>", "80", 3},
    {"serial with port", T::Serial, "Clinic", "ttyS0", "<missing>", "", 0},
    {"network, empty folder", T::Network, "Clinic", "", "", "80", 4},
    {"network, missing folder", T::Network, "Clinic", "", "<missing>", "", 4},
    {"network, a file", T::Network, "Clinic", "", "<file>", "", 4},
    {"network, existing folder", T::Network, "Clinic", "", "<folder>", "", 0},
    {"TCP, empty port", T::Tcp, "Clinic", "", "<folder>", "", 5},
    {"TCP, not digits", T::Tcp, "Clinic", "", "", "12a", 6},
    {"TCP, blank inside", T::Tcp, "Clinic", "", "", " 80", 6},
    {"TCP, beyond 32 bits", T::Tcp, "Clinic", "", "", "99999999999", 6},
    {"TCP, zero", T::Tcp, "Clinic", "", "", "0", 7},
    {"TCP, five zeros", T::Tcp, "Clinic", "", "", "00000", 7},
    {"TCP, above the range", T::Tcp, "Clinic", "", "", "65536", 7},
    {"TCP, negative", T::Tcp, "Clinic", "", "", "-1", 7},
    {"TCP, lowest port", T::Tcp, "Clinic", "", "<missing>", "1", 0},
    {"TCP, highest port", T::Tcp, "Clinic", "", "", "65535", 0},
    {"TCP, leading zeros", T::Tcp, "Clinic", "", "", "08080", 0},
};

TEST(SetupChecks, ApplyReportsTheFirstFailingCheckOfTheSelectedChannel) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    {
        QFile file(dir.filePath("plain"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const std::map<std::string, std::string> paths = {
        {"<folder>", folder}, {"<file>", folder + "/plain"}, {"<missing>", folder + "/gone"}};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Results that are not placeholders, such as an empty string, are passed through as
        // written.
        const auto path = paths.find(c.result);
        const SetupEntries entries{c.type, c.practice, c.port,
                                   path == paths.end() ? c.result : path->second, c.tcpPort};
        const std::optional<SetupProblem> problem = firstSetupProblem(entries);
        if (c.failingCheck == 0) {
            // gtest streams the message only when the expectation fails, that is when problem
            // holds a value, so the dereference is reached only then.
            EXPECT_FALSE(problem) << "check " << problem->check;
            continue;
        }
        // Fatal here, because the field checks below read through problem.
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->check, c.failingCheck);
        const Expected& expected = checks.at(c.failingCheck);
        EXPECT_EQ(problem->caption, expected.caption);
        EXPECT_EQ(problem->message, expected.message);
        EXPECT_EQ(problem->page, expected.page);
        EXPECT_EQ(problem->focus, expected.focus);
    }
}

} // namespace
} // namespace quillory::setup
