#pragma once

#include <string>

namespace quillory {

class Dialogs;

// The tray menu's Ins Export: asks for a directory (offering to create a missing one), writes
// "Insurance.dat" there and says how it went. Every box goes through dialogs.
class InsuranceExportCommand {
public:
    InsuranceExportCommand(std::string settingsPath, Dialogs& dialogs);

    // Never throws: a failure is shown in the box captioned "Error".
    void run();

private:
    std::string settingsPath_;
    Dialogs& dialogs_;
};

} // namespace quillory
