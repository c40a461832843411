#include "shell/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace quillory {
namespace {

// Runs act once dialog is the topmost modal window and shown.
void whenShown(QDialog& dialog, std::function<void()> act) {
    QTimer::singleShot(10, [&dialog, act] {
        if (QApplication::activeModalWidget() == &dialog && dialog.isVisible())
            act();
        else
            whenShown(dialog, act);
    });
}

// A window with one button that counts its clicks.
struct Window {
    explicit Window(QWidget& window) : button(new QPushButton(QStringLiteral("x"), &window)) {
        button->resize(60, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    int click() {
        const int before = clicks;
        // Through the window, as the window system delivers it: Qt drops what a blocked window
        // gets there, and only there.
        QWidget* window = button->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(window, button->rect().center()));
        return clicks - before;
    }
    QPushButton* button;
    int clicks = 0;
};

// The tray icon is a window of its own: it must take clicks while any dialog or box is open,
// while a box over a dialog blocks that dialog.
TEST(ModalDialog, BlocksTheWindowUnderItButNeverTheOthers) {
    QWidget trayIcon; // stands for the tray icon's window
    Window tray(trayIcon);
    trayIcon.show();
    QDialog setup, box;
    Window setupWindow(setup), boxWindow(box);
    int trayClicksUnderSetup = 0, trayClicksUnderBox = 0, setupClicksUnderBox = 0;
    int boxClicks = 0;
    bool boxStaysShown = false;

    whenShown(setup, [&] {
        trayClicksUnderSetup = tray.click();
        whenShown(box, [&] {
            trayClicksUnderBox = tray.click();
            setupClicksUnderBox = setupWindow.click();
            boxClicks = boxWindow.click();
            // No child of the window under it: the splash hides itself when its time is up,
            // whatever box is over it.
            setup.hide();
            boxStaysShown = box.isVisible();
            box.accept();
        });
        EXPECT_EQ(execModal(box), QDialog::Accepted);
        setup.reject();
    });
    EXPECT_EQ(execModal(setup), QDialog::Rejected);

    EXPECT_EQ(trayClicksUnderSetup, 1);
    EXPECT_EQ(trayClicksUnderBox, 1);
    EXPECT_EQ(setupClicksUnderBox, 0);
    EXPECT_EQ(boxClicks, 1);
    EXPECT_TRUE(boxStaysShown);
    EXPECT_EQ(box.windowHandle()->transientParent(), setup.windowHandle());
}

} // namespace
} // namespace quillory
