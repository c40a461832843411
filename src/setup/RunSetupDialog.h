#pragma once

#include "ui/Dialogs.h"

#include <string>
#include <vector>

class QWidget;

namespace quillory::platform {
class Registry;
}

namespace quillory::setup {

// The serial ports of this computer by the names the serial channel opens ("ttyS0", "COM3").
std::vector<std::string> availableSerialPortNames();

// Opens the Setup dialog on the settings file and shows it modally. OpenFailed when its
// preparation failed: the "Form Error" report has then been shown through dialogs, and ending
// the program is left to the caller. Applied carries the choices to store; Closed stores
// nothing. Needs a QApplication.
SetupOutcome runSetupDialog(const std::string& settingsPath, const platform::Registry& registry,
                            Dialogs& dialogs, QWidget* parent = nullptr);

} // namespace quillory::setup
