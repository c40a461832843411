#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace quillory {

class Dialogs;
class DbfTransferLog;
class LoggingSwitch;

// The check marks and the enabled state of the tray menu's Logging items.
class LoggingMenu {
public:
    virtual ~LoggingMenu() = default;
    virtual void setChecked(bool onChecked, bool offChecked) = 0;
    virtual void setOnEnabled(bool enabled) = 0;
};

// Asked before Delete empties the log, so that one click cannot destroy the audit trail; Yes
// deletes, No changes nothing. Its caption is empty, as that of the "Log Deleted!" box after it.
inline constexpr const char* kDeleteQuestionCaption = "";
std::string deleteQuestion(std::size_t records);
// Delete while a viewer has the log open: the log cannot be emptied under it.
inline constexpr const char* kDeleteWhileViewing =
    "The log viewer has the transfer log open.  Close the viewer, then choose Delete again.";

// The Logging submenu's commands: On, Off, Delete and View.
class LogCommands {
public:
    LogCommands(std::string settingsPath, DbfTransferLog& log, LoggingSwitch& logging,
                LoggingMenu& menu, Dialogs& dialogs);

    // Sets the switch and the check marks from the setting Logging ("1" or absent: on).
    void applyStartupSetting();
    // Write the setting at once (which may throw "Unable to write to ..."), then switch.
    void turnLoggingOn();
    void turnLoggingOff();
    // Empties the log once the user has said Yes to deleteQuestion(). While a viewer is open it
    // asks nothing, says kDeleteWhileViewing and clears logBusy; while logBusy is set otherwise
    // (a failed Delete) it only clears the flag. A failure propagates to the caller and leaves On
    // disabled and logBusy set.
    void deleteLog();
    // Logging > View: while logBusy is set it only clears the flag; otherwise it sets the flag
    // for as long as showViewer runs (the viewer, shown modally), then clears it.
    void viewLog(const std::function<void()>& showViewer);

    // Set while the viewer is open, or while a failed Delete has left the log unusable.
    bool logBusy() const { return logBusy_; }

private:
    bool logBusy_ = false;
    int viewersOpen_ = 0;
    std::string settingsPath_;
    DbfTransferLog& log_;
    LoggingSwitch& logging_;
    LoggingMenu& menu_;
    Dialogs& dialogs_;
};

} // namespace quillory
