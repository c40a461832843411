/*
 * Tests the splash screen's keys, timer and clicks, and the setup version line it shares with the
 * about box. Each test starts from a temporary folder with a settings file naming a practice data
 * path and a machine registry holding a setup version. registry() builds a new Registry over the
 * user and machine files on every call, so rewriting machine.ini takes effect at once, and
 * dataPath() rereads the saved path to show whether F8 cleared it.
 */
#include "shell/AboutBox.h"
#include "shell/SetupVersion.h"
#include "shell/SplashScreen.h"

#include "settings/Options.h"
#include "support/CollectingErrorReport.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace quillory {
namespace {

using namespace std::chrono_literals;

// Long enough that no test sees the splash close on its own.
constexpr auto kNever = std::chrono::hours(1);

class SplashTest : public ::testing::Test {
protected:
    SplashTest() {
        std::ofstream(settingsPath()) << "[Options]\nDataPath=C:\\MediData\\Practice\n";
        setRegistry("[Software\\Quillory\\ROR Irar Medisoft]\nSetupVer=4.2.1\n");
    }
    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    std::string settingsPath() const { return path("quillory.NFO"); }
    platform::Registry registry() const { return {path("user.ini"), path("machine.ini")}; }
    void setRegistry(const std::string& machine) const {
        std::ofstream(path("machine.ini")) << machine;
    }
    std::string dataPath() const {
        return readOption(SettingsFile(settingsPath()), option::dataPath);
    }

    QTemporaryDir dir_;
    test::CollectingErrorReport errors_;
};

TEST_F(SplashTest, EnterAndF8CloseItWhateverTheModifiersAndF8ForgetsThePractice) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
        bool forgetsPractice;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true, false},
        {Qt::Key_Enter, Qt::KeypadModifier, true, false},
        {Qt::Key_Return, Qt::ControlModifier, true, false},
        {Qt::Key_F8, Qt::NoModifier, true, true},
        {Qt::Key_F8, Qt::ShiftModifier, true, true},
        {Qt::Key_Escape, Qt::NoModifier, false, false},
        {Qt::Key_Space, Qt::NoModifier, false, false},
        {Qt::Key_F7, Qt::NoModifier, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // The settings are rewritten for every case because an earlier F8 case cleared the data
        // path.
        std::ofstream(settingsPath()) << "[Options]\nDataPath=C:\\MediData\\Practice\n";
        SplashScreen splash(registry(), settingsPath(), errors_, kNever);
        splash.show();
        QTest::keyClick(&splash, c.key, c.modifiers);
        EXPECT_EQ(splash.isVisible(), !c.closes);
        // A splash still open after the key keeps result 0, the value before any accept or reject.
        EXPECT_EQ(splash.result(), c.closes ? QDialog::Accepted : 0);
        EXPECT_EQ(dataPath(), c.forgetsPractice ? "" : "C:\\MediData\\Practice");
    }
    EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(SplashTest, F8ThatCannotWriteTheSettingsReportsAndLeavesItOpenUntilItsTimeIsUp) {
    const std::string unwritable = path("missing/quillory.NFO");
    SplashScreen splash(registry(), unwritable, errors_, 300ms);
    // Both actions are queued to run once exec has shown the window; F8 fails to save because the
    // folder is missing, yet the window must still be open, closing only through its 300 ms timer.
    QTimer::singleShot(0, &splash, [&] { QTest::keyClick(&splash, Qt::Key_F8); });
    QTimer::singleShot(0, &splash, [&] { EXPECT_TRUE(splash.isVisible()); });
    EXPECT_EQ(splash.exec(), QDialog::Accepted); // closed by its timer
    EXPECT_EQ(errors_.messages, std::vector<std::string>{"Unable to write to " + unwritable});
}

TEST_F(SplashTest, ClosesByItselfWhenItsTimeIsUp) {
    SplashScreen splash(registry(), settingsPath(), errors_, 50ms);
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    EXPECT_EQ(dataPath(), "C:\\MediData\\Practice");
}

TEST_F(SplashTest, AClickClosesBothWindowsExceptOnTheSetupVersionLine) {
    struct Case {
        bool about;
        const char* part; // nullptr: the window's border, outside the picture
        bool closes;
    };
    const Case cases[] = {
        {false, "picture", true},       {false, "company", true},
        {false, "product", true},       {false, "supportCaption", true},
        {false, "supportNumber", true}, {false, "setupVersion", false},
        {false, nullptr, false},        {true, "picture", true},
        {true, "company", true},        {true, "supportNumber", true},
        {true, "setupVersion", false},  {true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.about ? "about box, " : "splash, ") +
                     (c.part ? c.part : "border"));
        std::unique_ptr<QDialog> window;
        if (c.about)
            window = std::make_unique<AboutBox>(registry());
        else
            window = std::make_unique<SplashScreen>(registry(), settingsPath(), errors_, kNever);
        window->show();
        if (c.part) {
            auto* label = window->findChild<QLabel*>(c.part);
            ASSERT_TRUE(label);
            QTest::mouseClick(label, Qt::LeftButton);
        } else {
            // Point 1,1 lies in the frame around the picture: there a click leaves the splash open
            // but closes the about box.
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(1, 1));
        }
        EXPECT_EQ(window->isVisible(), !c.closes);
    }
}

TEST_F(SplashTest, SetupVersionLineComesFromTheLocalMachineRegistry) {
    struct Case {
        const char* machineIni;
        const char* line;
    };
    // Section and key names match whatever their case; an empty value, a different key or a
    // section one level up each give an empty line.
    const Case cases[] = {
        {"[Software\\Quillory\\ROR Irar Medisoft]\nSetupVer=4.2.1\n", "Setup Version:  4.2.1"},
        {"[software\\quillory\\ror irar medisoft]\nsetupver=5.0\n", "Setup Version:  5.0"},
        {"[Software\\Quillory\\ROR Irar Medisoft]\nSetupVer=\n", ""},
        {"[Software\\Quillory\\ROR Irar Medisoft]\nVersion=4.2.1\n", ""},
        {"[Software\\Quillory]\nSetupVer=4.2.1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machineIni);
        setRegistry(c.machineIni);
        // The free function and the about box label must give the same text.
        EXPECT_EQ(setupVersionLine(registry()), c.line);
        AboutBox about(registry());
        const auto* label = about.findChild<QLabel*>("setupVersion");
        EXPECT_EQ(label->text().toStdString(), c.line);
        // The label is hidden exactly when the line is empty.
        EXPECT_EQ(label->isVisibleTo(&about), *c.line != '\0');
    }
    // The current user's registry does not count.
    std::filesystem::remove(path("machine.ini"));
    // With the value only in the user file, the line stays empty.
    std::ofstream(path("user.ini")) << "[Software\\Quillory\\ROR Irar Medisoft]\nSetupVer=4.2.1\n";
    EXPECT_EQ(setupVersionLine(registry()), "");
}

} // namespace
} // namespace quillory
