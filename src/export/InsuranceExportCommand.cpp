/*
 * Runs the insurance export from the tray. It asks for a directory and, when that directory is
 * missing, asks whether to create it; cancelling either question ends the command with no message.
 * It then runs writeCreating and shows either the failure text or the completion text.
 */
#include "export/InsuranceExportCommand.h"
#include "platform/files/FileLookup.h"

#include "export/InsuranceExport.h"
#include "export/InsuranceExportTexts.h"
#include "ui/Dialogs.h"

#include <exception>

namespace quillory {

InsuranceExportCommand::InsuranceExportCommand(std::string settingsPath, Dialogs& dialogs)
    : settingsPath_(std::move(settingsPath)), dialogs_(dialogs) {}

void InsuranceExportCommand::run() {
    std::string directory;
    if (!dialogs_.askText(texts::exportPathCaption, texts::exportPathPrompt, directory))
        return;
    try {
        if (!platform::isFolder(directory) &&
            !dialogs_.askYesNo("Confirm", texts::createDirectoryQuestion(directory)))
            return;
        InsuranceExport(settingsPath_).writeCreating(directory);
    } catch (const std::exception& e) {
        // The exception's text becomes the reason in exportFailed's message.
        dialogs_.showMessage("Error", texts::exportFailed(e.what()));
        return;
    }
    dialogs_.showMessage("", texts::exportComplete(directory));
}

} // namespace quillory
