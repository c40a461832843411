/*
 * Entry point of the tray program. It fixes the local time zone, provides the runtime folder,
 * makes the Qt application and claims the single-instance guard. It then hands the windows from
 * other layers to a TrayApplication and runs the event loop. An exception thrown from an event
 * handler is shown to the user instead of ending the process.
 */
#include "app/QtDialogs.h"
#include "app/TrayApplication.h"
#include "export/InsuranceExportCommand.h"
#include "log/DbfTransferLog.h"
#include "platform/RuntimeFolder.h"
#include "platform/time/LocalTimeZone.h"
#include "settings/DataFolder.h"
#include "setup/RunSetupDialog.h"
#include "shell/AboutBox.h"
#include "shell/InstanceGuard.h"
#include "shell/ModalDialog.h"
#include "shell/SplashScreen.h"
#include "shell/WindowFonts.h"
#include "viewer/LogViewerWindow.h"

#include <QApplication>
#include <QFile>
#include <iostream>

namespace {

// Errors no command handles end up here rather than ending the program.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            // The error is shown, and the event counts as not handled through the false below.
            quillory::showApplicationError(e.what());
        }
        return false;
    }
};

// The tray program has no window of its own; a second copy brings forward what it shows.
void comeForward() {
    if (QWidget* window = QApplication::activeModalWidget()) {
        window->raise();
        window->activateWindow();
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace quillory;
    platform::pinLocalTimeZone();
    platform::provideRuntimeFolder();
    Application app(argc, argv);
    // The program shows only dialogs, so closing the last one must not end the event loop.
    app.setQuitOnLastWindowClosed(false);
    loadWindowFonts();
    QtDialogs dialogs;
    const std::string programPath =
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    InstanceGuard guard(programPath);
    // Captures locals of main by reference; they outlive the guard because the guard is declared
    // after them.
    guard.onMaxInstancesReached = [&dialogs, &programPath] {
        std::cerr << "quillory: another copy of " << programPath << " is running" << std::endl;
        showAnotherCopyRunning(dialogs);
    };
    guard.onActivationRequested = comeForward;
    try {
        // claim() returning false means another copy holds the guard; this copy ends with code 0.
        if (!guard.claim())
            return 0;
    } catch (const std::exception& e) {
        std::cerr << "quillory: " << e.what() << std::endl;
        showApplicationError(e.what());
        return 1;
    }

    // Version.txt is beside the program; the settings and tables are in its data folder.
    const std::string programDir =
        QFile::encodeName(QApplication::applicationDirPath()).toStdString();
    const std::string settingsPath = defaultSettingsPath(programDir);
    // The window lambdas capture registry, settingsPath and dialogs by reference. These are
    // declared before tray, so they outlive it and app.exec().
    const platform::Registry registry = platform::Registry::system();
    TrayWindows windows;
    windows.showSplash = [&] {
        SplashScreen splash(registry, settingsPath, dialogs);
        execModal(splash);
    };
    windows.showAbout = [&] {
        AboutBox about(registry);
        execModal(about);
    };
    windows.runSetup = [&](Dialogs& boxes) {
        return setup::runSetupDialog(settingsPath, registry, boxes);
    };
    windows.showLogViewer = [&] {
        showLogViewer(DbfTransferLog::pathBeside(settingsPath), dialogs);
    };
    windows.exportInsurance = [&](Dialogs& boxes) {
        InsuranceExportCommand(settingsPath, boxes).run();
    };
    TrayApplication tray(settingsPath, programDir, registry, windows);
    // When start-up says the program must end, it returns without entering the event loop.
    if (!tray.start())
        return 0;
    return app.exec();
}
