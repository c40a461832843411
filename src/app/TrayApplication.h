#pragma once

#include "app/CycleFault.h"
#include "app/FailureNotifier.h"
#include "app/NotificationAreaCheck.h"
#include "app/QtDialogs.h"
#include "app/TrayMenu.h"
#include "channels/WaitingResultFiles.h"
#include "startup/StartupFlow.h"

#include <QSystemTrayIcon>
#include <functional>

namespace quillory {

// The windows that other layers provide; main() fills them in. An empty one does nothing.
struct TrayWindows {
    std::function<void()> showSplash; // modal, until it closes itself
    std::function<void()> showAbout;  // modal
    std::function<SetupOutcome(Dialogs& dialogs)> runSetup;
    std::function<void()> showLogViewer; // modal

    std::function<void(Dialogs& dialogs)> exportInsurance;
};

// The tray program once it runs: the icon, its menu and their commands, on top of start-up.
class TrayApplication : public startup::StartupView {
public:
    TrayApplication(std::string settingsPath, std::string programDir, platform::Registry registry,
                    TrayWindows windows);
    ~TrayApplication() override;

    // Start-up; false when the program must end.
    bool start();

    // StartupView
    void showSplash() override;
    void setSetupEnabled(bool enabled) override;
    void showTrayIcon() override;
    void showError(const std::string& message) override;
    void logProblem(const std::string& caption, const std::string& detail) override;

    TrayMenu& menu() { return menu_; }

private:
    void connectMenu();
    void connectChannels();
    // Runs a menu command; an error it raises goes to the application-wide error display.
    void guarded(const std::function<void()>& command);
    void setup();
    void exitProgram();
    void notify(const std::optional<std::string>& text);
    void cycleFinished(const CycleSummary& summary);
    // The tooltip and the stale-file notice, from the last cycle and the result folder.
    void showStatus();

    TrayWindows windows_;
    QtDialogs dialogs_;
    TrayMenu menu_;
    QSystemTrayIcon icon_;
    startup::StartupFlow flow_;
    FailureNotifier notifier_;
    StaleFilesNotifier staleNotifier_;
    NotificationAreaCheck trayCheck_;
    bool setupOpen_ = false;
    // Why the last cycle this process ran failed, with its start as LastCycle.ini has it: the
    // file alone cannot tell every kind of failure apart.
    struct SeenCycle {
        std::string started;
        CycleFault fault = CycleFault::None;
    };
    std::optional<SeenCycle> seenCycle_;
};

} // namespace quillory
