/*
 * Tests the transfer log commands against a real log table created beside a temporary settings
 * file and holding one record at the start. A fake menu records what the commands check and
 * enable, a logging switch holds the live state, and scripted dialogs record each box and answer
 * questions. The tests cover reading and writing the Logging option, Delete asking first and
 * emptying the table, and the busy flag that View and Delete share.
 */
#include "core/Error.h"
#include "log/DbfTransferLog.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/Table.h"
#include "settings/SettingsFile.h"
#include "startup/LogCommands.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

// Keeps the last values the commands pushed; onEnabled starts true so a test can see it switched
// off.
class FakeMenu : public LoggingMenu {
public:
    void setChecked(bool on, bool off) override {
        onChecked = on;
        offChecked = off;
    }
    void setOnEnabled(bool enabled) override { onEnabled = enabled; }
    bool onChecked = false, offChecked = false, onEnabled = true;
};

class LogCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = dir.file("quillory.NFO");
        dbase::createLogTable(DbfTransferLog::pathBeside(settings));
        log = std::make_unique<DbfTransferLog>(DbfTransferLog::pathBeside(settings));
        commands = std::make_unique<LogCommands>(settings, *log, logging, menu, dialogs);
        log->appendLogRecord("Network", "in", "out", "CHART1",
                             "Demographics Exported Successfully");
    }
    std::size_t records() {
        std::size_t n = 0;
        log->forEach([&n](const DbfTransferLog::Entry&) { ++n; });
        return n;
    }
    std::string setting() { return SettingsFile(settings).readString("Options", "Logging", "?"); }

    test::TempFolder dir;
    std::string settings;
    std::unique_ptr<DbfTransferLog> log;
    LoggingSwitch logging;
    FakeMenu menu;
    test::ScriptedDialogs dialogs;
    // Declared last, so it is destroyed before the log, switch, menu and dialogs it was given.
    std::unique_ptr<LogCommands> commands;
};

TEST_F(LogCommandsTest, SwitchFollowsTheSettingAndWritesIt) {
    struct Case {
        const char* stored;
        bool on;
    };
    // An absent setting means on; of the stored texts only 1 turns logging on, so 0, yes and an
    // empty value all mean off.
    for (const Case& c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false},
                          Case{"yes", false}, Case{"", false}}) {
        if (c.stored)
            SettingsFile(settings).writeString("Options", "Logging", c.stored);
        commands->applyStartupSetting();
        EXPECT_EQ(logging.isOn(), c.on) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(menu.onChecked, c.on);
        EXPECT_EQ(menu.offChecked, !c.on);
    }
    commands->turnLoggingOn();
    EXPECT_TRUE(logging.isOn());
    EXPECT_EQ(setting(), "1");
    commands->turnLoggingOff();
    EXPECT_FALSE(logging.isOn());
    EXPECT_TRUE(menu.offChecked);
    EXPECT_EQ(setting(), "0");
}

TEST_F(LogCommandsTest, DeleteEmptiesTheLogAndReenablesOnOnlyForAKnownSetting) {
    struct Case {
        const char* stored;
        bool onEnabled;
    };
    for (const Case& c :
         {Case{nullptr, false}, Case{"1", true}, Case{"0", true}, Case{"x", false}}) {
        if (c.stored)
            SettingsFile(settings).writeString("Options", "Logging", c.stored);
        dialogs.shown.clear();
        commands->deleteLog(); // Yes to the question
        EXPECT_EQ(records(), 0u);
        // On is enabled again only when the stored setting is 1 or 0; an absent or unknown value
        // leaves it disabled.
        EXPECT_EQ(menu.onEnabled, c.onEnabled) << (c.stored ? c.stored : "absent");
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].caption, "");
        EXPECT_EQ(dialogs.shown[1].text, "Log Deleted!");
        EXPECT_FALSE(commands->logBusy());
    }
    log->appendLogRecord("TCP", "a", "b", "c", std::string(300, 'r'));
    std::string result;
    log->forEach([&result](const DbfTransferLog::Entry& e) { result = e.result; });
    // A result longer than the field is cut: 300 characters come back as 254.
    EXPECT_EQ(result, std::string(254, 'r'));
}

// One click must not destroy the audit trail: Delete asks first, with the number of records.
TEST_F(LogCommandsTest, DeleteAsksFirstAndNoChangesNothing) {
    log->appendLogRecord("TCP", "a", "b", "c", "second");
    struct Case {
        bool yes;
        std::size_t recordsAfter;
        std::vector<std::string> boxes;
    };
    // The question carries the current count: No keeps both records, the first Yes deletes 2, and
    // a later round finds 0.
    for (const Case& c :
         {Case{false, 2, {"Delete all 2 records of the transfer log?"}},
          Case{true, 0, {"Delete all 2 records of the transfer log?", "Log Deleted!"}},
          Case{true, 0, {"Delete all 0 records of the transfer log?", "Log Deleted!"}}}) {
        SettingsFile(settings).writeString("Options", "Logging", "1");
        dialogs.shown.clear();
        dialogs.answers = {c.yes};
        commands->deleteLog();
        EXPECT_EQ(records(), c.recordsAfter);
        std::vector<std::string> boxes;
        for (const auto& shown : dialogs.shown) {
            EXPECT_EQ(shown.caption, "") << shown.text;
            boxes.push_back(shown.text);
        }
        EXPECT_EQ(boxes, c.boxes);
        // Logging is stored as 1 each round, so a finished delete leaves On enabled.
        EXPECT_TRUE(menu.onEnabled);
        EXPECT_FALSE(commands->logBusy());
    }
}

// The viewer holds the log open, so Delete cannot empty it: it says why and asks nothing, also
// when chosen again while the same viewer is open.
TEST_F(LogCommandsTest, DeleteWhileTheViewerIsOpenSaysSoAndChangesNothing) {
    commands->viewLog([&] {
        for (int tries = 1; tries <= 2; ++tries) {
            commands->deleteLog();
            EXPECT_FALSE(commands->logBusy());
            EXPECT_EQ(records(), 1u);
            // Each try shows one box and no question, the record survives and the flag ends clear.
            ASSERT_EQ(dialogs.shown.size(), std::size_t(tries));
            EXPECT_EQ(dialogs.shown.back().caption, "");
            EXPECT_EQ(dialogs.shown.back().text, "The log viewer has the transfer log open.  "
                                                 "Close the viewer, then choose Delete again.");
        }
    });
    dialogs.shown.clear();
    commands->deleteLog(); // the viewer is closed
    EXPECT_EQ(records(), 0u);
    EXPECT_EQ(dialogs.shown.size(), 2u); // the question and "Log Deleted!"
}

TEST_F(LogCommandsTest, FailedDeleteLeavesOnDisabledAndTheFlagSet) {
    SettingsFile(settings).writeString("Options", "Logging", "1");
    {
        // Another program holds the table, so it cannot be opened exclusively.
        dbase::Table other(DbfTransferLog::pathBeside(settings), dbase::Access::Shared);
        // The exclusive open fails while another handle holds the table, so Delete throws, leaves
        // On disabled and the flag set; the log stays writable through its own handle.
        EXPECT_THROW(commands->deleteLog(), Error);
        EXPECT_FALSE(menu.onEnabled);
        EXPECT_TRUE(commands->logBusy());
        EXPECT_EQ(records(), 1u);
        log->appendLogRecord("TCP", "a", "b", "c", "still writable");
    }
    commands->deleteLog(); // only clears the flag
    EXPECT_EQ(records(), 2u);
    // With the flag clear and the other handle closed, this Delete empties both records.
    commands->deleteLog();
    EXPECT_EQ(records(), 0u);
    EXPECT_TRUE(menu.onEnabled);
}

TEST_F(LogCommandsTest, ViewHoldsTheFlagWhileTheViewerIsOpen) {
    int viewers = 0;
    commands->viewLog([&] {
        ++viewers;
        EXPECT_TRUE(commands->logBusy());
        // A View while the flag is set opens nothing and clears the flag, so the next View opens a
        // second viewer.
        commands->viewLog([] { ADD_FAILURE() << "a second viewer while the flag is set"; });
        EXPECT_FALSE(commands->logBusy());
        commands->viewLog([&] { ++viewers; }); // the third View opens one over the first
    });
    EXPECT_EQ(viewers, 2);
    EXPECT_FALSE(commands->logBusy());
    EXPECT_TRUE(dialogs.shown.empty());

    // A viewer that throws passes the error on yet leaves the flag clear.
    EXPECT_THROW(commands->viewLog([] { throw Error("no window"); }), Error);
    EXPECT_FALSE(commands->logBusy()); // View and Delete still work afterwards
    commands->viewLog([&] { ++viewers; });
    EXPECT_EQ(viewers, 3);
}

} // namespace
} // namespace quillory
