/*
 * Shows the splash screen and the about box over a machine registry holding a setup version, and
 * checks for each its caption, fixed size, frameless always-on-top flags, centring on the primary
 * screen, label texts, picture placement and title font. A picture of each is saved for a look by
 * eye, and the about box is also checked for a pointing-hand cursor.
 */
#include "shell/AboutBox.h"
#include "shell/SplashScreen.h"

#include "platform/registry/Registry.h"
#include "support/CollectingErrorReport.h"

#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace quillory {
namespace {

// What the user sees of both windows. The pictures go to build/screenshots for a look by eye.
TEST(SplashLook, BothWindowsShowThePictureWithItsLabelsCentredOnTheDesktop) {
    QTemporaryDir dir;
    const std::string machine = dir.filePath("machine.ini").toStdString();
    std::ofstream(machine) << "[Software\\Quillory\\ROR Irar Medisoft]\nSetupVer=4.2.1\n";
    const platform::Registry registry(dir.filePath("user.ini").toStdString(), machine);
    test::CollectingErrorReport errors;
    // An hour of display time keeps the splash from closing itself while it is examined.
    SplashScreen splash(registry, dir.filePath("quillory.NFO").toStdString(), errors,
                        std::chrono::hours(1));
    AboutBox about(registry);
    QDir().mkpath(QUILLORY_SCREENSHOT_DIR);

    struct Window {
        QDialog* dialog;
        const char* caption;
        const char* screenshot;
    };
    for (const Window& window : {Window{&splash, "Quillory", "splash.png"},
                                 Window{&about, "About Quillory", "about.png"}}) {
        QDialog& dialog = *window.dialog;
        SCOPED_TRACE(window.caption);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), window.caption);
        EXPECT_EQ(dialog.size(), QSize(586, 433));
        EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        const QPoint offCentre =
            dialog.geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 1); // an odd height cannot centre exactly

        const auto text = [&](const char* part) {
            return dialog.findChild<QLabel*>(part)->text().toStdString();
        };
        EXPECT_EQ(text("company"), "ROR Irar");
        EXPECT_EQ(text("product"), "Medisoft Version 15");
        EXPECT_EQ(text("supportCaption"), "Support:");
        EXPECT_EQ(text("setupVersion"), "Setup Version:  4.2.1");
        const QLabel* picture = dialog.findChild<QLabel*>("picture");
        // The picture is 16 pixels smaller each way and sits at 8,8, leaving an 8-pixel border all
        // round: 586 - 16 = 570 and 433 - 16 = 417.
        EXPECT_EQ(picture->size(), QSize(570, 417));
        EXPECT_EQ(picture->mapTo(&dialog, QPoint(0, 0)), QPoint(8, 8));
        const QFont title = dialog.findChild<QLabel*>("company")->font();
        EXPECT_EQ(title.family(), "Times New Roman");
        // The title asks for a pixel size, not a point size, so it keeps its size whatever the
        // screen's resolution.
        EXPECT_EQ(title.pixelSize(), 48);
        EXPECT_TRUE(title.bold());
        // The fonts that fontconfig finds for the names (fonts-liberation2, fonts-wine).
        const QString serif = QFontInfo(title).family();
        // The family asked for must be exact, while the family actually matched may be either name
        // the installed font configuration supplies.
        EXPECT_TRUE(serif == "Times New Roman" || serif == "Liberation Serif") << qPrintable(serif);
        EXPECT_EQ(QFontInfo(dialog.findChild<QLabel*>("supportNumber")->font()).family(), "Tahoma");

        // The picture is taken inside the loop while the window is shown, one file per window.
        EXPECT_TRUE(dialog.grab().save(QString(QUILLORY_SCREENSHOT_DIR) + "/" + window.screenshot));
    }
    EXPECT_EQ(about.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace quillory
