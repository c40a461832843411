/*
 * Drives the real setup dialog against a temporary installation with three practices and a fixed
 * serial port list. It checks what the dialog selects from stored settings, where it stands, how
 * Apply reports the first failing check, and how keys and tabs behave. It also checks that
 * byte-exact names survive and how a failed opening is reported. Messages go to a scripted dialog
 * object whose shown list each test reads in place of a real message box. Tests that run the
 * dialog modally through runSetupDialog schedule their actions with whenModalShown first, because
 * that run blocks until the dialog closes.
 */
#include "SetupTestSupport.h"
#include "cli/DemoPractice.h"
#include "setup/RunSetupDialog.h"
#include "setup/SetupDialog.h"
#include "support/ScriptedDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace quillory::setup {
namespace {

using test::ScriptedDialogs;
using test::SetupInstallation;

// ttyS1 and ttyS12 both appear, so a prefix match on a stored port would pick the wrong one.
const std::vector<std::string> ports = {"ttyS0", "ttyS1", "ttyS12", "ttyUSB0"};

// Throws instead of returning null, so a renamed or missing control stops the test with its name
// instead of dereferencing a null pointer.
template <class Widget> Widget* control(QWidget& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    if (!widget)
        throw std::runtime_error(std::string("the dialog has no ") + name);
    return widget;
}

QTabWidget* pages(QWidget& dialog) {
    return control<QTabWidget>(dialog, "pages");
}

// Only visible tabs count, because the dialog hides the pages of methods that are not selected;
// this list shows which method page is offered.
std::vector<std::string> visibleTabs(QWidget& dialog) {
    std::vector<std::string> captions;
    QTabWidget* tabs = pages(dialog);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i))
            captions.push_back(tabs->tabText(i).toStdString());
    }
    return captions;
}

std::string currentTab(QWidget& dialog) {
    return pages(dialog)->tabText(pages(dialog)->currentIndex()).toStdString();
}

// The combo box is tried first, so a name that is no combo falls back to a line edit, and control
// throws if neither exists.
std::string shownText(QWidget& dialog, const char* name) {
    if (auto* combo = dialog.findChild<QComboBox*>(QString::fromLatin1(name)))
        return combo->currentText().toStdString();
    return control<QLineEdit>(dialog, name)->text().toStdString();
}

class SetupDialogTest : public ::testing::Test {
protected:
    SetupDialogTest() {
        // The third practice's name and path hold bytes that are not valid UTF-8, for the
        // byte-exact test below.
        install.writePracticeList({{"North Clinic", "/data/NORTH"},
                                   {"South Clinic", "/data/SOUTH"},
                                   {"Cl\xEDnica del Sur", "/data/CL\xCDNICA"}});
    }
    std::unique_ptr<SetupDialog> open(const std::string& settings) {
        // Settings are written before construction because the dialog reads them while it is
        // built; the dialog is not shown here.
        install.writeSettings(settings);
        auto dialog = std::make_unique<SetupDialog>(install.settingsPath(), install.registry(),
                                                    ports, dialogs);
        EXPECT_FALSE(dialog->openFailed());
        return dialog;
    }

    SetupInstallation install;
    ScriptedDialogs dialogs;
};

TEST_F(SetupDialogTest, OpensOnTheDemoInstallationWithTheStoredSettingsSelected) {
    // The demo brings its own practice list, and replaces no file.
    std::filesystem::remove(install.root() + "/mwdblist.adt");
    const cli::DemoSummary demo = cli::createDemoPractice({install.root(), 3, 1});
    const std::string results = install.makeFolder("results");
    // The stored port is in capitals and still selects ttyS12, since port names are matched
    // regardless of letter case. CaseByDateMod selects the date-modified option, and TCP shows the
    // TCP / IP page.
    auto dialog = open("DataPath=" + demo.practiceDir +
                       "\nTransferType=TCP\nCasePullBy=CaseByDateMod\nCommPort=TTYS12\n"
                       "NetworkResult=" +
                       results + "\nTCPPort=5000\nLabClientID=LAB 7\nNetworkRequest=/in\n");

    EXPECT_EQ(currentTab(*dialog), "Transfer Method");
    EXPECT_EQ(visibleTabs(*dialog),
              (std::vector<std::string>{"Transfer Method", "Practice", "TCP / IP"}));
    EXPECT_EQ(shownText(*dialog, "practice"), "Quillory Demo Clinic");
    EXPECT_TRUE(control<QRadioButton>(*dialog, "caseByDateModified")->isChecked());
    EXPECT_EQ(shownText(*dialog, "serialPort"), "ttyS12");
    EXPECT_EQ(shownText(*dialog, "resultFolder"), results);
    EXPECT_EQ(shownText(*dialog, "tcpPort"), "5000");
    EXPECT_EQ(dialog->oldDataPath(), demo.practiceDir);

    const SetupChoices chosen = dialog->choices();
    EXPECT_EQ(chosen.transferType, "TCP");
    // The whole listed name, as the serial channel opens it: never ttyS1 or ttyS2.
    EXPECT_EQ(chosen.commPort, "ttyS12");
    EXPECT_EQ(chosen.dataPath, demo.practiceDir);
    EXPECT_FALSE(chosen.caseByCaseNumber);
    EXPECT_EQ(chosen.labClientId, "LAB 7");
    EXPECT_EQ(chosen.networkResult, results);
    EXPECT_EQ(chosen.tcpPort, "5000");
    // Opening a valid installation shows no message.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SetupDialogTest, StandsInTheMiddleOfTheScreen) {
    auto dialog = open("");
    dialog->show();
    const QRect work = dialog->screen()->availableGeometry();
    // Within the width of the frame, which the window system draws around it once shown.
    const QRect shown = dialog->frameGeometry();
    EXPECT_LE(std::abs(shown.center().x() - work.center().x()), 3);
    EXPECT_LE(std::abs(shown.center().y() - work.center().y()), 3);
}

TEST_F(SetupDialogTest, StoredTransferTypeChoosesTheMethodAndItsPage) {
    // Only the exact spellings Serial and TCP keep those methods; a different letter case, TCP/IP
    // or an empty value falls back to Network.
    const struct {
        const char* stored;
        const char* method;
        const char* page;
    } cases[] = {
        {"Serial", "Serial", "Serial Port"},     {"TCP", "TCP", "TCP / IP"},
        {"Network", "Network", "Network Share"}, {"serial", "Network", "Network Share"},
        {"TCP/IP", "Network", "Network Share"},  {"", "Network", "Network Share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto dialog = open(std::string("DataPath=/data/NORTH\nTransferType=") + c.stored + "\n");
        EXPECT_EQ(dialog->choices().transferType, c.method);
        EXPECT_EQ(visibleTabs(*dialog),
                  (std::vector<std::string>{"Transfer Method", "Practice", c.page}));
        // Serial and TCP cannot be chosen anew, only kept.
        EXPECT_FALSE(control<QRadioButton>(*dialog, "transferSerial")->isVisibleTo(dialog.get()));
        EXPECT_FALSE(control<QRadioButton>(*dialog, "transferTcp")->isVisibleTo(dialog.get()));
        EXPECT_TRUE(control<QRadioButton>(*dialog, "transferNetwork")->isVisibleTo(dialog.get()));
    }
}

TEST_F(SetupDialogTest, StoredValuesThatMatchNothingLeaveTheirListEmpty) {
    // DataPath is compared exactly; the port name ignores letter case but must be listed.
    auto dialog = open("DataPath=/data/north\nCommPort=ttyS9\nTransferType=Serial\n");
    EXPECT_EQ(shownText(*dialog, "practice"), "");
    EXPECT_EQ(shownText(*dialog, "serialPort"), "");
    // With nothing matched, choices() returns empty strings rather than the stored values, and the
    // case-number option is checked by default.
    EXPECT_EQ(dialog->choices().dataPath, "");
    EXPECT_EQ(dialog->choices().commPort, "");
    EXPECT_TRUE(control<QRadioButton>(*dialog, "caseByCaseNumber")->isChecked());
}

TEST_F(SetupDialogTest, ApplyShowsTheFirstFaultOnItsPageWithTheFocusOnIt) {
    const std::string results = install.makeFolder("results");
    // Each case breaks one check: an unknown DataPath, a port not in the list, a result folder
    // that does not exist, and an empty TCP port.
    const struct {
        std::string settings;
        const char* caption;
        const char* page;
        const char* focus;
    } cases[] = {
        {"DataPath=/data/nowhere\nNetworkResult=" + results, "No Practice", "Practice", "practice"},
        {"DataPath=/data/SOUTH\nTransferType=Serial\nCommPort=COM12", "No Serial Port",
         "Serial Port", "serialPort"},
        {"DataPath=/data/SOUTH\nNetworkResult=" + results + "/gone", "Network Path Error",
         "Network Share", "resultFolder"},
        {"DataPath=/data/SOUTH\nTransferType=TCP\nTCPPort=", "No TCP Port", "TCP / IP", "tcpPort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Cleared for each case, so the single-message assertion sees only this Apply.
        dialogs.shown.clear();
        auto dialog = open(c.settings + "\n");
        dialog->show();
        QTest::mouseClick(control<QWidget>(*dialog, "apply"), Qt::LeftButton);

        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, c.caption);
        EXPECT_TRUE(dialog->isVisible()); // kept open with every value as it was
        EXPECT_EQ(currentTab(*dialog), c.page);
        // The failing check also moves the focus to the control it names, not just the page.
        EXPECT_EQ(dialog->focusWidget(), control<QWidget>(*dialog, c.focus));
    }
}

TEST_F(SetupDialogTest, EnterAppliesAndEscapeCloses) {
    const std::string results = install.makeFolder("results");
    install.writeSettings("DataPath=/data/NORTH\nTransferType=Network\nNetworkResult=" + results +
                          "\nCasePullBy=\nTCPPort=1234\n");

    // Scheduled before runSetupDialog, which blocks in the dialog's modal loop until the action
    // closes it. The class name includes the namespace because inherits() compares meta-object
    // class names.
    test::whenModalShown("quillory::setup::SetupDialog", [](QWidget* dialog) {
        // Another practice, then Enter.
        control<QComboBox>(*dialog, "practice")->setCurrentIndex(1);
        // Index 1 is South Clinic, the second practice the fixture writes, so Return applies a
        // changed DataPath while oldDataPath keeps /data/NORTH.
        test::pressKey(dialog, Qt::Key_Return);
    });
    const SetupOutcome applied =
        runSetupDialog(install.settingsPath(), install.registry(), dialogs);
    ASSERT_EQ(applied.result, SetupOutcome::Result::Applied);
    EXPECT_EQ(applied.oldDataPath, "/data/NORTH");
    EXPECT_EQ(applied.choices.dataPath, "/data/SOUTH");
    EXPECT_EQ(applied.choices.transferType, "Network");
    EXPECT_TRUE(applied.choices.caseByCaseNumber); // an empty CasePullBy proposes case numbers
    EXPECT_EQ(applied.choices.networkResult, results);
    EXPECT_EQ(applied.choices.tcpPort, "1234"); // kept for the day TCP is chosen again

    // A failing check keeps the dialog open; Esc then closes it.
    install.writeSettings("DataPath=/data/NORTH\nTransferType=Network\nNetworkResult=\n");
    // The empty NetworkResult fails the network check, so Enter shows one Network Path Error and
    // leaves the dialog open; only Escape ends the run.
    test::whenModalShown("quillory::setup::SetupDialog", [](QWidget* dialog) {
        test::pressKey(dialog, Qt::Key_Enter);
        EXPECT_TRUE(dialog->isVisible());
        test::pressKey(dialog, Qt::Key_Escape);
    });
    // Clears the first run's messages, so the count below sees only this run.
    dialogs.shown.clear();
    const SetupOutcome closed = runSetupDialog(install.settingsPath(), install.registry(), dialogs);
    EXPECT_EQ(closed.result, SetupOutcome::Result::Closed);
    EXPECT_EQ(closed.oldDataPath, "/data/NORTH");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Network Path Error");
}

TEST_F(SetupDialogTest, PagesChangeOnlyWhileATransferTypeIsSelected) {
    auto dialog = open("DataPath=/data/NORTH\n");
    dialog->show();
    QTabBar* tabs = pages(*dialog)->tabBar();
    // Clicks the centre of the second tab, Practice; with a method selected, the switch is allowed
    // without a message.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(currentTab(*dialog), "Practice");
    EXPECT_TRUE(dialogs.shown.empty());

    // Opening always selects a method; unselect it as damage would.
    auto* network = control<QRadioButton>(*dialog, "transferNetwork");
    // An exclusive group does not let its checked button be unchecked, so exclusivity is turned
    // off first.
    network->group()->setExclusive(false);
    network->setChecked(false);
    // Switching away from Practice is now refused: the page stays, and a message with an empty
    // caption is shown.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(currentTab(*dialog), "Practice");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "");
    EXPECT_EQ(dialogs.shown[0].text, "Please select a transfer type before switching tabs.");

    // Apply's first check still takes the user to the method page.
    QTest::mouseClick(control<QWidget>(*dialog, "apply"), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.back().caption, "No Transfer Method");
    EXPECT_EQ(currentTab(*dialog), "Transfer Method");
}

TEST_F(SetupDialogTest, ChoosingTheNetworkShareReplacesAStoredSerialChoice) {
    auto dialog = open("DataPath=/data/NORTH\nTransferType=Serial\nCommPort=ttyS1\n");
    dialog->show();
    auto* network = control<QRadioButton>(*dialog, "transferNetwork");
    QTest::mouseClick(network, Qt::LeftButton, {}, QPoint(8, network->height() / 2));
    // Selecting Network swaps the Serial Port page for Network Share.
    EXPECT_EQ(visibleTabs(*dialog),
              (std::vector<std::string>{"Transfer Method", "Practice", "Network Share"}));
    const SetupChoices chosen = dialog->choices();
    EXPECT_EQ(chosen.transferType, "Network");
    EXPECT_EQ(chosen.commPort, "ttyS1"); // the serial line's value survives the change
}

TEST_F(SetupDialogTest, NamesAndPathsKeepTheirBytes) {
    // A result folder whose name is Latin-1, not UTF-8, as copied from an old share.
    const std::string results = install.makeFolder("r\xE9sultats");
    // The DataPath is written in the same raw bytes as the list's third entry, so it matches that
    // practice exactly.
    auto dialog = open("DataPath=/data/CL\xCDNICA\nNetworkResult=" + results + "\n");
    EXPECT_EQ(shownText(*dialog, "practice"), "Cl\xC3\xADnica del Sur"); // shown as Windows-1252
    const SetupChoices unchanged = dialog->choices();
    // choices() returns the stored bytes, not a re-encoding of the displayed text.
    EXPECT_EQ(unchanged.dataPath, "/data/CL\xCDNICA");
    EXPECT_EQ(unchanged.networkResult, results);
    QTest::mouseClick(control<QWidget>(*dialog, "apply"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.empty()); // the folder is found by its own bytes

    // Text typed into the field comes back UTF-8 encoded, so only an untouched field keeps its
    // original bytes.
    control<QLineEdit>(*dialog, "resultFolder")->setText(QStringLiteral("/srv/r\u00e9sultats"));
    EXPECT_EQ(dialog->choices().networkResult, "/srv/r\xC3\xA9sultats");
}

TEST_F(SetupDialogTest, FailedOpeningIsReportedAndTheDialogNeverShows) {
    // Every message starts with this lead and its CRLF pairs; each case gives what follows it.
    const std::string lead = "There was an error opening the Setup form:\r\n\r\n";
    const struct {
        const char* name;
        std::function<void()> damage;
        std::string message; // the error's own message, or a part of it
        bool whole = true;
    } cases[] = {
        {"empty practice list", [&] { install.writePracticeList({}); },
         "No practices exist in the root data path.  Please create a practice and try again."},
        {"no practice list",
         [&] { QFile::remove(QString::fromStdString(install.root() + "/mwdblist.adt")); },
         "The table mwdblist.adt does not exist in " + install.root() + "/."},
        {"no root data path", [&] { install.setRootDataPath(std::nullopt); },
         "No data path is set."},
        {"root folder missing", [&] { install.setRootDataPath(install.path("gone")); },
         "The data folder " + install.path("gone") + "/ does not exist."},
        {"damaged practice list",
         [&] {
             // Overwrites the table with plain text, so opening fails with a message that only has
             // to mention the table's path.
             QFile list(QString::fromStdString(install.root() + "/mwdblist.adt"));
             ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
             list.write("not a table");
         },
         install.root() + "/mwdblist.adt", false},
        {"settings unreadable",
         [&] {
             QFile::remove(QString::fromStdString(install.settingsPath()));
             // A folder standing where the settings file belongs makes it unreadable.
             install.makeFolder("quillory.NFO");
         },
         "The settings file " + install.settingsPath() + " cannot be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a working installation, so only its own damage can make the
        // opening fail.
        install.writePracticeList({{"North Clinic", "/data/NORTH"}});
        install.setRootDataPath(install.root());
        install.writeSettings("DataPath=/data/NORTH\n");
        c.damage();
        dialogs.shown.clear();

        const SetupOutcome outcome =
            runSetupDialog(install.settingsPath(), install.registry(), dialogs);
        // No whenModalShown is scheduled, because the dialog is expected never to appear; the
        // outcome must be OpenFailed with a single Form Error message.
        EXPECT_EQ(outcome.result, SetupOutcome::Result::OpenFailed);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, "Form Error");
        const std::string& text = dialogs.shown[0].text;
        // For the damaged table, only the lead is fixed, and the path must appear somewhere after
        // it.
        if (c.whole) {
            EXPECT_EQ(text, lead + c.message);
        } else {
            EXPECT_EQ(text.substr(0, lead.size()), lead);
            EXPECT_NE(text.find(c.message, lead.size()), std::string::npos) << text;
        }
    }
}

} // namespace
} // namespace quillory::setup
