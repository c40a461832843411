#pragma once

#include "shell/PictureDialog.h"

#include <QTimer>
#include <chrono>
#include <string>

namespace quillory {

class ErrorReport;
namespace platform {
class Registry;
}

// Shown modally (exec()) at every start. It closes, accepted, on the first of: its time is up,
// a click on the picture or a label other than the setup version line, Enter, or F8. F8 first
// empties DataPath in the settings file, so that start-up opens the Setup dialog; when that
// write fails the error goes to the error report and the splash stays until its time is up.
// Modifier keys are not looked at; every other key does nothing.
class SplashScreen : public PictureDialog {
public:
    static constexpr std::chrono::milliseconds kShownFor{3000};

    // The time runs from construction. The setup version is read from the registry here.
    SplashScreen(const platform::Registry& registry, std::string settingsPath, ErrorReport& errors,
                 std::chrono::milliseconds shownFor = kShownFor, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool forgetPractice();

    std::string settingsPath_;
    ErrorReport& errors_;
    QTimer timer_;
};

} // namespace quillory
