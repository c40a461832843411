/*
 * Tests where the result-folder browser is placed and how its outcome reaches the setup dialog's
 * result-folder field. A pure position check comes first. The other tests open a setup dialog over
 * a temporary installation and drive the real file dialog from inside its modal loop.
 */
#include "SetupTestSupport.h"
#include "setup/FolderBrowser.h"
#include "setup/SetupDialog.h"
#include "support/ScriptedDialogs.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace quillory::setup {
namespace {

// Each half is truncated on its own: 1024/2 - 401/2 = 512 - 200 = 312 and 768/2 - 301/2 = 384 -
// 150 = 234.
TEST(FolderBrowser, IsCentredOnTheWorkAreaSizeWithoutItsOffset) {
    // A panel on the left moves the work area; the browser's place ignores that.
    EXPECT_EQ(folderBrowserPosition(QRect(0, 0, 1024, 768), QSize(401, 301)), QPoint(312, 234));
    // Here 1023/2 - 400/2 = 511 - 200 = 311 and 767/2 - 300/2 = 383 - 150 = 233, and the offset
    // 48,30 is dropped.
    EXPECT_EQ(folderBrowserPosition(QRect(48, 30, 1023, 767), QSize(400, 300)), QPoint(311, 233));
}

class ResultFolderBrowse : public ::testing::Test {
protected:
    // /srv/lab is stored as the network result, so a cancelled browse must leave exactly that text
    // in the field.
    ResultFolderBrowse() {
        install.writePracticeList({{"North Clinic", "/data/NORTH"}});
        install.writeSettings("DataPath=/data/NORTH\nNetworkResult=/srv/lab\n");
        dialog = std::make_unique<SetupDialog>(install.settingsPath(), install.registry(),
                                               std::vector<std::string>{}, dialogs);
        dialog->show();
        resultFolder = dialog->findChild<QLineEdit*>(QStringLiteral("resultFolder"));
        browse = dialog->findChild<QWidget*>(QStringLiteral("browseResultFolder"));
    }

    test::SetupInstallation install;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<SetupDialog> dialog;
    QLineEdit* resultFolder = nullptr;
    QWidget* browse = nullptr;
};

TEST_F(ResultFolderBrowse, CancelLeavesTheFolderAsItWas) {
    QPoint placed, expected;
    test::whenModalShown("QFileDialog", [&](QWidget* browser) {
        EXPECT_EQ(browser->windowTitle(), "Select the Network Result Share:");
        placed = browser->frameGeometry().topLeft();
        expected = folderBrowserPosition(browser->screen()->availableGeometry(),
                                         browser->frameGeometry().size());
        // Escape rejects the browser, which is the cancel path.
        QTest::keyClick(browser, Qt::Key_Escape);
    });
    // The click runs the browser's modal loop and returns only after it closes, so placed and
    // expected are set by the time they are compared.
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(resultFolder->text(), "/srv/lab");
}

TEST_F(ResultFolderBrowse, AChosenFolderReplacesTheText) {
    const std::string chosen = install.makeFolder("lab results");
    test::whenModalShown("QFileDialog", [&](QWidget* browser) {
        auto* files = qobject_cast<QFileDialog*>(browser);
        files->setDirectory(QString::fromStdString(chosen)); // the user went into it
        static_cast<QDialog*>(files)->accept();              // QFileDialog hides it
    });
    QTest::mouseClick(browse, Qt::LeftButton);
    // Accepting inside the chosen folder puts its full path, as given to setDirectory, into the
    // field.
    EXPECT_EQ(resultFolder->text().toStdString(), chosen);
}

} // namespace
} // namespace quillory::setup
