#include "app/TrayApplication.h"

#include "app/AppIcon.h"
#include "app/ResendPatients.h"
#include "app/TrayToolTip.h"
#include "channels/ChannelHost.h"
#include "startup/StartupTexts.h"

#include <QApplication>
#include <QCursor>
#include <iostream>

namespace quillory {

TrayApplication::TrayApplication(std::string settingsPath, std::string programDir,
                                 platform::Registry registry, TrayWindows windows)
    : windows_(std::move(windows)), flow_(std::move(settingsPath), std::move(programDir),
                                          std::move(registry), dialogs_, *this, menu_) {
    dialogs_.setupDialog = windows_.runSetup;
    icon_.setIcon(appIcon());
    icon_.setToolTip(startup::kTitle);
}

TrayApplication::~TrayApplication() {
    icon_.hide();
}

bool TrayApplication::start() {
    if (!flow_.start())
        return false;
    connectMenu();
    connectChannels();
    return true;
}

void TrayApplication::showSplash() {
    if (windows_.showSplash)
        windows_.showSplash();
}

void TrayApplication::setSetupEnabled(bool enabled) {
    menu_.setup->setEnabled(enabled);
}

// The menu opens on a left or right button press, at the cursor.
void TrayApplication::showTrayIcon() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &menu_.menu(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger ||
                             reason == QSystemTrayIcon::Context)
                             menu_.popupAt(QCursor::pos());
                     });
    icon_.show();
}

void TrayApplication::showError(const std::string& message) {
    showApplicationError(message);
}

void TrayApplication::logProblem(const std::string& caption, const std::string& detail) {
    std::cerr << "quillory: " << caption << ": " << detail << std::endl;
}

void TrayApplication::guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        showApplicationError(e.what());
    }
}

void TrayApplication::connectMenu() {
    const auto on = [this](QAction* action, std::function<void()> command) {
        QObject::connect(action, &QAction::triggered, &menu_.menu(),
                         [this, command] { guarded(command); });
    };
    on(menu_.about, [this] {
        if (windows_.showAbout)
            windows_.showAbout();
    });
    on(menu_.setup, [this] { setup(); });
    LogCommands& log = flow_.logCommands();
    on(menu_.loggingOn, [&log] { log.turnLoggingOn(); });
    on(menu_.loggingOff, [&log] { log.turnLoggingOff(); });
    on(menu_.deleteLog, [&log] { log.deleteLog(); });
    on(menu_.viewLog, [this, &log] {
        if (windows_.showLogViewer)
            log.viewLog(windows_.showLogViewer);
    });
    on(menu_.resendPatient, [this] {
        ChannelHost& host = flow_.host();
        ResendPatients(dialogs_, [&host](const std::vector<std::string>& charts) {
            return host.resend(charts);
        }).run(host.runningChannel());
        showStatus();
    });
    on(menu_.insuranceExport, [this] {
        if (windows_.exportInsurance)
            windows_.exportInsurance(dialogs_);
    });
    on(menu_.exit, [this] { exitProgram(); });
}

// The cycle runs on this thread and lets the menu work between charts; Exit stops it.
void TrayApplication::connectChannels() {
    ChannelHost& host = flow_.host();
    host.setKeepGoing([this] {
        QApplication::processEvents();
        return !flow_.stopRequested();
    });
    host.onCycleFinished([this](const CycleSummary& s) {
        notify(notifier_.afterCycle(s));
        showStatus();
    });
    host.onChannelFailure(
        [this](const std::string& m) { notify(notifier_.afterChannelFailure(m)); });
    showStatus();
}

// Called after each cycle, whose caller must not see an exception: a fault goes to stderr.
void TrayApplication::showStatus() {
    try {
        const std::string& settingsPath = flow_.host().settingsPath();
        const std::optional<WaitingResultFiles> waiting = waitingResultFilesOf(settingsPath);
        if (!waiting) {
            icon_.setToolTip(startup::kTitle);
            return;
        }
        const std::optional<LastCycle> cycle = LastCycleFile::read(settingsPath);
        icon_.setToolTip(QString::fromStdString(trayToolTip(cycle, *waiting)));
        notify(staleNotifier_.check(*waiting));
    } catch (const std::exception& e) {
        logProblem("status", e.what());
    }
}

void TrayApplication::notify(const std::optional<std::string>& text) {
    if (text)
        icon_.showMessage(startup::kTitle, QString::fromStdString(*text), QSystemTrayIcon::Warning);
}

void TrayApplication::setup() {
    if (!flow_.runSetupCommand()) {
        exitProgram();
        return;
    }
    notifier_.reset();
}

void TrayApplication::exitProgram() {
    flow_.requestStop();
    QApplication::quit();
}

} // namespace quillory
