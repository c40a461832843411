#include "app/QtDialogs.h"
#include "app/TrayApplication.h"
#include "platform/time/LocalTimeZone.h"
#include "setup/RunSetupDialog.h"
#include "shell/WindowFonts.h"

#include <QApplication>

namespace {

// Errors no command handles end up here rather than ending the program.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            quillory::showApplicationError(e.what());
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    quillory::platform::pinLocalTimeZone();
    Application app(argc, argv);
    app.setApplicationDisplayName("Quillory for ROR Irar - Medisoft Version 15");
    app.setQuitOnLastWindowClosed(false);
    quillory::loadWindowFonts();
    // The program keeps its settings, tables and Version.txt beside itself.
    const std::string programDir = QApplication::applicationDirPath().toStdString();
    const std::string settingsPath = programDir + "/quillory.NFO";
    const quillory::platform::Registry registry = quillory::platform::Registry::system();
    quillory::TrayWindows windows;
    windows.runSetup = [&](quillory::Dialogs& dialogs) {
        return quillory::setup::runSetupDialog(settingsPath, registry, dialogs);
    };
    quillory::TrayApplication tray(settingsPath, programDir, registry, windows);
    if (!tray.start())
        return 0;
    return app.exec();
}
