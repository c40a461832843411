/*
 * Drives start-up and the Setup command through Dialogs and StartupView. start() shows the splash,
 * creates the channel host and the log commands, and runs the two Medisoft checks. configure()
 * then alternates the Setup dialog with validate() until the checks pass or the user quits.
 * validate() runs the practice, type, data version and channel checks in that order, and answer()
 * turns each outcome into run, Setup again or quit. host_ must exist before any Setup or
 * validation, as both use it.
 */
#include "startup/StartupFlow.h"

#include "channels/ChannelHost.h"
#include "channels/DbfSentDataTable.h"
#include "channels/SentDataPractice.h"
#include "settings/Options.h"
#include "startup/LogCommands.h"
#include "startup/StartupTexts.h"

namespace quillory::startup {

// settingsPath is copied into settingsPath_ before checks_ moves it; this works because
// settingsPath_ is declared before checks_ and so is initialised first.
StartupFlow::StartupFlow(std::string settingsPath, std::string programDir,
                         platform::Registry registry, Dialogs& dialogs, StartupView& view,
                         LoggingMenu& loggingMenu)
    : settingsPath_(settingsPath), dialogs_(dialogs), view_(view), loggingMenu_(loggingMenu),
      checks_(std::move(settingsPath), std::move(programDir), std::move(registry)) {}

StartupFlow::~StartupFlow() = default;

bool StartupFlow::start() {
    try {
        // Any exception from start-up is logged and shown, and the program ends.
        return startOrReport();
    } catch (const std::exception& e) {
        view_.logProblem(kStartupErrorCaption, e.what());
        dialogs_.showMessage(kStartupErrorCaption, std::string(kStartupError) + e.what());
        return false;
    }
}

bool StartupFlow::startOrReport() {
    view_.showSplash();
    host_ = std::make_unique<ChannelHost>(settingsPath_);
    logCommands_ = std::make_unique<LogCommands>(settingsPath_, host_->log(), host_->logging(),
                                                 loggingMenu_, dialogs_);
    for (auto check : {&StartupChecks::medisoftInstalled, &StartupChecks::medisoftVersion}) {
        // Both Medisoft checks only pass or give messages, so any failure here is shown and ends
        // start-up.
        const CheckResult result = (checks_.*check)();
        if (!result.passed()) {
            view_.logProblem(result.caption, result.detail);
            dialogs_.showMessage(result.caption, result.text);
            return false;
        }
    }
    logCommands_->applyStartupSetting();
    // Read after the splash has closed, so a DataPath that the splash's key emptied sends start-up
    // straight into Setup.
    const SettingsFile settings(settingsPath_);
    const bool setupFirst = readOption(settings, option::dataPath).empty() ||
                            readOption(settings, option::transferType).empty();
    if (!configure(setupFirst))
        return false;
    view_.showTrayIcon();
    return true;
}

// The loop of Setup dialog and validation, until the settings pass or the user quits.
bool StartupFlow::configure(bool setupFirst) {
    std::string practicePath = readOption(SettingsFile(settingsPath_), option::dataPath);
    for (;;) {
        // When setupFirst is false, the stored settings are validated once before Setup is shown;
        // every later pass shows Setup first.
        if (setupFirst && setupStep(practicePath) == Next::Quit)
            return false;
        setupFirst = true;
        switch (validate(practicePath)) {
        case Next::Run:
            return true;
        case Next::Quit:
            return false;
        case Next::SetupAgain:
            break;
        }
    }
}

StartupFlow::Next StartupFlow::setupStep(std::string& practicePath) {
    // Stopped so that no channel runs while the settings change; the channel check in validate()
    // starts it again.
    host_->stop();
    const SetupOutcome outcome = dialogs_.runSetup();
    switch (outcome.result) {
    case SetupOutcome::Result::OpenFailed:
        return Next::Quit;
    case SetupOutcome::Result::Applied:
        storeChoices(outcome);
        practicePath = outcome.choices.dataPath;
        break;
    case SetupOutcome::Result::Closed:
        // Closed without applying, so validation reruns on the stored DataPath.
        practicePath = readOption(SettingsFile(settingsPath_), option::dataPath);
        break;
    }
    return Next::Run;
}

// Every key is written, those the chosen channel does not use too. Another practice (letter case
// counts) starts over with a first run.
void StartupFlow::storeChoices(const SetupOutcome& outcome) {
    const SetupChoices& c = outcome.choices;
    SettingsFile settings(settingsPath_);
    writeOption(settings, option::transferType, c.transferType);
    writeOption(settings, option::commPort, c.commPort);
    writeOption(settings, option::dataPath, c.dataPath);
    // A changed practice empties the sent-data table and resets the last pull date to zero.
    if (outcome.oldDataPath != c.dataPath) {
        host_->sentData().clearSentData();
        writeLastPullDate(settings, LocalDateTime::zero());
        notePractice(c.dataPath);
    }
    writeOption(
        settings, option::casePullBy,
        casePullByText(c.caseByCaseNumber ? CasePullBy::CaseNumber : CasePullBy::DateModified));
    writeOption(settings, option::labClientId, c.labClientId);
    writeOption(settings, option::networkResult, c.networkResult);
    writeOption(settings, option::tcpPort, c.tcpPort);
}

// After the table was emptied. A cycle that finds the old practice's note empties it again.
void StartupFlow::notePractice(const std::string& dataPath) {
    try {
        if (const auto practice = SentDataPractice::at(dataPath))
            practice->write(settingsPath_);
    } catch (const std::exception&) {
        // That cycle logs why it started again.
    }
}

StartupFlow::Next StartupFlow::validate(const std::string& practicePath) {
    const Next practice = answer(checks_.practice(practicePath));
    if (practice != Next::Run)
        return practice;
    const Next type = answer(checks_.transferType());
    if (type != Next::Run)
        return type;
    const Next version = answer(checks_.dataVersion(practicePath));
    if (version != Next::Run)
        return version;
    return answer(checks_.channel(*host_));
}

StartupFlow::Next StartupFlow::answer(const CheckResult& result) {
    // Every failed check is logged, whatever box follows it.
    if (!result.passed())
        view_.logProblem(result.caption, result.detail);
    switch (result.kind) {
    case CheckResult::Kind::Passed:
        return Next::Run;
    case CheckResult::Kind::Message:
        dialogs_.showMessage(result.caption, result.text);
        return Next::Quit;
    case CheckResult::Kind::Question:
        break;
    }
    // Yes to a question goes back to Setup, and No ends the program.
    return dialogs_.askYesNo(result.caption, result.text) ? Next::SetupAgain : Next::Quit;
}

bool StartupFlow::runSetupCommand() {
    // Setup stays disabled for the whole run and is enabled again even after an error, because the
    // catch below takes the error.
    view_.setSetupEnabled(false);
    bool keepRunning = true;
    try {
        keepRunning = configure(true);
    } catch (const std::exception& e) {
        // keepRunning stays true, so after an error the program keeps running with the stored
        // channel restarted.
        view_.showError(e.what());
        restartStoredChannel();
    }
    view_.setSetupEnabled(true);
    return keepRunning;
}

// After an error inside Setup the laboratory would otherwise silently get nothing: the channel
// the stored settings name runs again, if it starts without a question.
void StartupFlow::restartStoredChannel() {
    try {
        const CheckResult result = checks_.channel(*host_);
        // Any result other than a pass, including a question, stops the host instead of asking the
        // user.
        if (!result.passed())
            host_->stop();
    } catch (const std::exception&) {
        host_->stop();
    }
}

} // namespace quillory::startup
