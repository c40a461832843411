#include "cli/CommandLine.h"
#include "platform/RuntimeFolder.h"
#include "platform/time/LocalTimeZone.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    quillory::platform::pinLocalTimeZone();
    quillory::platform::provideRuntimeFolder();
    // GLib's event loop writes to its wake-up descriptor on every posted event, several times per
    // TCP exchange; Qt's own loop coalesces them. A headless tool needs nothing of GLib.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    const quillory::cli::Options options =
        quillory::cli::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    std::unique_ptr<QCoreApplication> app;
    if (quillory::cli::needsGuiApplication(options)) {
        // The tool runs without a screen, from cron or a server; painting needs none.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    quillory::cli::Environment env{std::cout, std::cerr,
                                   QCoreApplication::applicationDirPath().toStdString()};
    return quillory::cli::run(options, env);
}
