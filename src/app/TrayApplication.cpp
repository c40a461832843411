/*
 * Ties the tray icon, its menu and the channel host together. start runs the flow first and only
 * then connects menu actions and channel callbacks, which need the host. Each finished cycle goes
 * to cycleFinished, which notifies through FailureNotifier and remembers the fault under that
 * cycle's start time, so showStatus reuses it instead of inferring from the saved last cycle.
 * showStatus rebuilds the tooltip after cycles, resends and start.
 */
#include "app/TrayApplication.h"

#include "app/AppIcon.h"
#include "app/ResendPatients.h"
#include "app/TrayToolTip.h"
#include "channels/ChannelHost.h"
#include "platform/files/FileLookup.h"
#include "platform/time/SystemClock.h"
#include "startup/StartupTexts.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <iostream>

namespace quillory {

namespace {

// A notification area started with the desktop may come a moment after the program.
constexpr int kNotificationAreaGraceMs = 5000;

bool resultFolderMissing(const std::optional<WaitingResultFiles>& waiting) {
    // With no waiting result files there is no folder to check, so it counts as present.
    return waiting && !platform::isFolder(waiting->folder);
}

} // namespace

TrayApplication::TrayApplication(std::string settingsPath, std::string programDir,
                                 platform::Registry registry, TrayWindows windows)
    : windows_(std::move(windows)), flow_(std::move(settingsPath), std::move(programDir),
                                          std::move(registry), dialogs_, *this, menu_),
      trayCheck_(dialogs_, std::cerr) {
    // Set before any menu command can open Setup.
    dialogs_.setupDialog = windows_.runSetup;
    icon_.setIcon(appIcon());
    icon_.setToolTip(startup::kTitle);
}

TrayApplication::~TrayApplication() {
    icon_.hide();
}

bool TrayApplication::start() {
    // On failure neither the menu nor the channels are connected.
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
    // Kept so Resend Patient can say that Setup has the channel stopped.
    setupOpen_ = !enabled;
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
    // The context object drops the check if the menu is destroyed before the grace period ends.
    QTimer::singleShot(kNotificationAreaGraceMs, &menu_.menu(),
                       [this] { trayCheck_.check(QSystemTrayIcon::isSystemTrayAvailable()); });
}

void TrayApplication::showError(const std::string& message) {
    showApplicationError(message);
}

void TrayApplication::logProblem(const std::string& caption, const std::string& detail) {
    std::cerr << "quillory: " << caption << ": " << detail << std::endl;
}

// An exception from a menu command is shown as an error box instead of leaving the Qt slot.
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
        // A new ResendPatients per click; its callback borrows the host only while run lasts.
        ResendPatients(dialogs_, [&host](const std::vector<std::string>& charts) {
            return host.resend(charts);
        }).run(host.runningChannel(), setupOpen_);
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
        // Events run between charts so the menu works; once Exit asks to stop, false ends the
        // cycle.
        QApplication::processEvents();
        return !flow_.stopRequested();
    });
    host.onCycleFinished([this](const CycleSummary& s) { cycleFinished(s); });
    host.onChannelFailure(
        [this](const std::string& m) { notify(notifier_.afterChannelFailure(m)); });
    showStatus();
}

// The cycle's caller must not see an exception: a fault goes to stderr.
void TrayApplication::cycleFinished(const CycleSummary& summary) {
    try {
        const std::string& settingsPath = flow_.host().settingsPath();
        const bool folderMissing = resultFolderMissing(waitingResultFilesOf(settingsPath));
        notify(notifier_.afterCycle(summary, folderMissing));
        // Keyed by the start time just saved, the fault from the live summary replaces a guess
        // from the file.
        if (const std::optional<LastCycle> cycle = LastCycleFile::read(settingsPath))
            seenCycle_ = SeenCycle{cycle->started, cycleFault(summary, folderMissing)};
    } catch (const std::exception& e) {
        logProblem("status", e.what());
    }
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
        CycleFault fault = CycleFault::None;
        // A saved cycle this process did not see, or whose start differs, has its fault inferred
        // from the file.
        if (cycle)
            fault = seenCycle_ && seenCycle_->started == cycle->started
                        ? seenCycle_->fault
                        : cycleFault(*cycle, resultFolderMissing(waiting));
        // The first ten characters of the clock's SQL text serve as today's date.
        const std::string today = platform::systemClock().now().toSqlText().substr(0, 10);
        icon_.setToolTip(QString::fromStdString(trayToolTip(cycle, fault, *waiting, today)));
        // The stale-file notice goes through notify too, so it shows only when the check returns
        // text.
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
    // A false result from the Setup command ends the program.
    if (!flow_.runSetupCommand()) {
        exitProgram();
        return;
    }
    // Channels restarted, so the next failure is told again.
    notifier_.reset();
}

void TrayApplication::exitProgram() {
    // Asked before quitting so a running cycle's keepGoing returns false and stops it.
    flow_.requestStop();
    QApplication::quit();
}

} // namespace quillory
