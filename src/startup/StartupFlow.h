#pragma once

#include "platform/registry/Registry.h"
#include "startup/StartupChecks.h"
#include "ui/Dialogs.h"

#include <memory>
#include <string>

namespace quillory {
class ChannelHost;
class LogCommands;
class LoggingMenu;
} // namespace quillory

namespace quillory::startup {

// What start-up needs of the tray program's screen.
class StartupView {
public:
    virtual ~StartupView() = default;
    virtual void showSplash() = 0; // modal; returns when the splash has closed
    virtual void setSetupEnabled(bool enabled) = 0;
    virtual void showTrayIcon() = 0;
    // The application-wide error display, for errors no command handles.
    virtual void showError(const std::string& message) = 0;
    // What exactly made start-up or Setup show a box (the files it looked at, the value it
    // found), for whoever installs the program: the tray program writes it to stderr.
    virtual void logProblem(const std::string& caption, const std::string& detail) = 0;
};

// Start-up and the Setup command, without widgets: every box goes through Dialogs and every
// piece of screen through StartupView, so each path runs in tests without a screen.
class StartupFlow {
public:
    StartupFlow(std::string settingsPath, std::string programDir, platform::Registry registry,
                Dialogs& dialogs, StartupView& view, LoggingMenu& loggingMenu);
    ~StartupFlow();

    // The whole start-up: splash, tables, Medisoft checks, the Setup dialog and validation until
    // the settings are usable, the channel, the tray icon. False when the program must end; the
    // user has been told why.
    bool start();
    // The tray menu's Setup command. False when the user chose to quit.
    bool runSetupCommand();

    // Exit: a running cycle stops before its next chart.
    void requestStop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_; }

    // Valid once start() has opened the tables.
    ChannelHost& host() { return *host_; }
    LogCommands& logCommands() { return *logCommands_; }

private:
    enum class Next { Run, SetupAgain, Quit };
    bool startOrReport();
    bool configure(bool setupFirst);
    Next setupStep(std::string& practicePath);
    void storeChoices(const SetupOutcome& outcome);
    void notePractice(const std::string& dataPath);
    Next validate(const std::string& practicePath);
    Next answer(const CheckResult& result);
    void restartStoredChannel();

    std::string settingsPath_;
    Dialogs& dialogs_;
    StartupView& view_;
    LoggingMenu& loggingMenu_;
    StartupChecks checks_;
    std::unique_ptr<ChannelHost> host_;
    std::unique_ptr<LogCommands> logCommands_;
    bool stopRequested_ = false;
};

} // namespace quillory::startup
