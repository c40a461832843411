/*
 * Builds the setup dialog over a two-practice list and saved data and network paths, then saves
 * pictures of the opening page, the practice page, the open practice list and the network page for
 * a look by eye. Only the opening size and the saves are asserted.
 */
#include "SetupTestSupport.h"
#include "setup/SetupDialog.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace quillory::setup {
namespace {

// Leaves pictures of the dialog in the build folder for a person to look at: fonts, captions
// and layout are judged by eye, not asserted.
TEST(SetupScreenshot, RendersTheDialogAndThePracticeList) {
    test::SetupInstallation install;
    install.writePracticeList({{"Quillory Demo Clinic", "C:\\MediData\\DEMO"},
                               {"Cl\xEDnica del Sur", "\\\\SERVER\\MediData\\SUR"}});
    install.writeSettings("DataPath=C:\\MediData\\DEMO\nNetworkResult=/srv/lab/results\n");
    test::ScriptedDialogs dialogs;
    SetupDialog dialog(install.settingsPath(), install.registry(), {"ttyS0", "ttyUSB0"}, dialogs);
    dialog.show();
    QDir().mkpath(QUILLORY_SCREENSHOT_DIR);
    const QString folder = QStringLiteral(QUILLORY_SCREENSHOT_DIR "/");

    const QImage opening = dialog.grab().toImage();
    // A change to the layout or fonts that alters the dialog's size fails here, before anyone
    // looks at the picture.
    EXPECT_EQ(opening.size(), QSize(545, 241));
    EXPECT_TRUE(opening.save(folder + "setup-dialog.png"));

    auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("pages"));
    pages->setCurrentIndex(1);
    EXPECT_TRUE(dialog.grab().save(folder + "setup-dialog-practice.png"));
    auto* practice = dialog.findChild<QComboBox*>(QStringLiteral("practice"));
    practice->showPopup();
    // The open list is a popup window of its own, so its window is grabbed and not the dialog.
    EXPECT_TRUE(practice->view()->window()->grab().save(folder + "setup-practice-list.png"));
    practice->hidePopup();
    pages->setCurrentIndex(3);
    EXPECT_TRUE(dialog.grab().save(folder + "setup-dialog-network.png"));
}

} // namespace
} // namespace quillory::setup
