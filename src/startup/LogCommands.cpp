/*
 * Carries out the Logging submenu. On and Off write the setting before they switch logging and the
 * check marks. Delete and View share the logBusy_ flag and the viewer count, so that the log is
 * not emptied while a viewer has it open.
 */
#include "startup/LogCommands.h"

#include "log/DbfTransferLog.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"
#include "ui/Dialogs.h"

namespace quillory {

std::string deleteQuestion(std::size_t records) {
    // For 12 records this gives "Delete all 12 records of the transfer log?".
    return "Delete all " + std::to_string(records) + " records of the transfer log?";
}

LogCommands::LogCommands(std::string settingsPath, DbfTransferLog& log, LoggingSwitch& logging,
                         LoggingMenu& menu, Dialogs& dialogs)
    : settingsPath_(std::move(settingsPath)), log_(log), logging_(logging), menu_(menu),
      dialogs_(dialogs) {}

void LogCommands::applyStartupSetting() {
    const bool on = readLogging(SettingsFile(settingsPath_));
    logging_.set(on);
    menu_.setChecked(on, !on);
}

void LogCommands::turnLoggingOn() {
    SettingsFile settings(settingsPath_);
    // Written first, so if the write throws, the switch and the menu stay as they were.
    writeLogging(settings, true);
    menu_.setChecked(true, false);
    logging_.set(true);
}

void LogCommands::turnLoggingOff() {
    SettingsFile settings(settingsPath_);
    writeLogging(settings, false);
    menu_.setChecked(false, true);
    logging_.set(false);
}

void LogCommands::deleteLog() {
    if (viewersOpen_ > 0) {
        logBusy_ = false;
        dialogs_.showMessage(kDeleteQuestionCaption, kDeleteWhileViewing);
        return;
    }
    if (logBusy_) {
        logBusy_ = false;
        return;
    }
    if (!dialogs_.askYesNo(kDeleteQuestionCaption, deleteQuestion(log_.recordNumbers().size())))
        return;
    // On stays disabled while the records go, and it is enabled again only when the stored setting
    // still chooses logging.
    menu_.setOnEnabled(false);
    logBusy_ = true;
    log_.deleteAllRecords();
    if (loggingChosen(SettingsFile(settingsPath_)))
        menu_.setOnEnabled(true);
    dialogs_.showMessage("", "Log Deleted!");
    logBusy_ = false;
}

void LogCommands::viewLog(const std::function<void()>& showViewer) {
    if (logBusy_) {
        logBusy_ = false;
        return;
    }
    logBusy_ = true;
    ++viewersOpen_;
    // The flag must not stay set when the viewer fails, or View and Delete would stay dead.
    struct ClearOnExit {
        bool& flag;
        int& viewers;
        // Runs also when showViewer throws, so the flag and the viewer count come back on every
        // way out.
        ~ClearOnExit() {
            flag = false;
            --viewers;
        }
    } clear{logBusy_, viewersOpen_};
    showViewer();
}

} // namespace quillory
