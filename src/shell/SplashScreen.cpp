/*
 * Runs the modal start splash. A single-shot timer, a click on the panel and the key actions all
 * end in accept(). The forget-practice key first empties DataPath in the settings file through
 * forgetPractice(), and it closes the splash only when that write succeeds. Otherwise the error is
 * reported and the timer still closes the splash later.
 */
#include "shell/SplashScreen.h"

#include "settings/Options.h"
#include "shell/SetupVersion.h"
#include "shell/SplashKeys.h"
#include "shell/SplashLayout.h"
#include "shell/SplashPanel.h"
#include "ui/ErrorReport.h"

#include <QKeyEvent>
#include <exception>
#include <utility>

namespace quillory {

SplashScreen::SplashScreen(const platform::Registry& registry, std::string settingsPath,
                           ErrorReport& errors, std::chrono::milliseconds shownFor, QWidget* parent)
    : PictureDialog(splash::kSplashCaption, setupVersionLine(registry), parent),
      settingsPath_(std::move(settingsPath)), errors_(errors) {
    panel().onClicked = [this] { accept(); };
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { accept(); });
    // Started here, so the time counts from construction, not from when exec() shows the dialog.
    timer_.start(shownFor);
}

void SplashScreen::keyPressEvent(QKeyEvent* event) {
    // Taken here in every case, so that Escape does not reject the dialog either.
    event->accept();
    switch (splashKeyAction(event->key())) {
    case SplashKeyAction::None:
        return;
    case SplashKeyAction::ForgetPracticeAndClose:
        // A failed write keeps the splash open, and the timer closes it later.
        if (!forgetPractice())
            return;
        [[fallthrough]];
    case SplashKeyAction::Close:
        accept();
    }
}

bool SplashScreen::forgetPractice() {
    // No exception may leave a Qt event handler.
    try {
        SettingsFile settings(settingsPath_);
        writeOption(settings, option::dataPath, "");
        return true;
    } catch (const std::exception& error) {
        errors_.showError(error.what());
        return false;
    }
}

} // namespace quillory
