#pragma once

#include "ui/ErrorReport.h"

#include <string>

namespace quillory {

// The choices made in the Setup dialog, as its caller stores them in the settings file.
struct SetupChoices {
    std::string transferType; // "Serial", "Network", "TCP", or empty when none is checked
    std::string commPort;
    std::string dataPath; // the chosen practice's data path
    bool caseByCaseNumber = false;
    std::string labClientId;
    std::string networkResult;
    std::string tcpPort;
};

// How the Setup dialog ended.
struct SetupOutcome {
    enum class Result {
        OpenFailed, // its preparation failed; it has told the user and asked the program to end
        Applied,    // closed with Apply: choices holds what to store
        Closed,     // closed without Apply
    };
    Result result = Result::Closed;
    SetupChoices choices;
    std::string oldDataPath; // DataPath as it stood when the dialog opened
};

// Every message box, question and input box of the program goes through this, and so does the
// Setup dialog, so that tests can script the answers and the command-line tool can print instead
// of asking. Errors that no caller handles go to showError(), the program's error box.
class Dialogs : public ErrorReport {
public:
    // A message with an OK button.
    virtual void showMessage(const std::string& caption, const std::string& text) = 0;
    // A question with Yes and No buttons; true for Yes.
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
    // A single-line input box; false for Cancel.
    virtual bool askText(const std::string& caption, const std::string& prompt,
                         std::string& text) = 0;
    // Shows the Setup dialog modally.
    virtual SetupOutcome runSetup() = 0;
};

} // namespace quillory
