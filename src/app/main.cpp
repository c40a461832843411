#include "app/QtDialogs.h"
#include "app/TrayApplication.h"
#include "platform/time/LocalTimeZone.h"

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
    const std::string programDir = QApplication::applicationDirPath().toStdString();
    quillory::TrayWindows windows;
    quillory::TrayApplication tray(programDir + "/quillory.NFO", programDir,
                                   quillory::platform::Registry::system(), windows);
    if (!tray.start())
        return 0;
    return app.exec();
}
