/*
 * Builds the Setup dialog with this computer's serial port names, runs it modally and turns the
 * way it ended into a SetupOutcome for the caller to act on.
 */
#include "setup/RunSetupDialog.h"

#include "setup/SetupDialog.h"
#include "shell/ModalDialog.h"

#include <QSerialPortInfo>

namespace quillory::setup {

std::vector<std::string> availableSerialPortNames() {
    std::vector<std::string> names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names.push_back(port.portName().toStdString());
    return names;
}

SetupOutcome runSetupDialog(const std::string& settingsPath, const platform::Registry& registry,
                            Dialogs& dialogs, QWidget* parent) {
    SetupDialog dialog(settingsPath, registry, availableSerialPortNames(), dialogs, parent);
    SetupOutcome outcome;
    // This returns before exec, so a dialog whose reading failed is never shown and its
    // oldDataPath is not copied.
    if (dialog.openFailed()) {
        outcome.result = SetupOutcome::Result::OpenFailed;
        return outcome;
    }
    outcome.oldDataPath = dialog.oldDataPath();
    if (execModal(dialog) == QDialog::Accepted) {
        outcome.result = SetupOutcome::Result::Applied;
        // Choices are read only after Accept; on Close they keep their default values.
        outcome.choices = dialog.choices();
    } else {
        outcome.result = SetupOutcome::Result::Closed;
    }
    return outcome;
}

} // namespace quillory::setup
