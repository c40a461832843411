#pragma once

#include "ui/Dialogs.h"

#include <QMessageBox>
#include <functional>
#include <memory>

class QDialog;

namespace quillory {

// The program's boxes on screen. Start-up's boxes show no icon, as users know them.
class QtDialogs : public Dialogs {
public:
    void showMessage(const std::string& caption, const std::string& text) override;
    bool askYesNo(const std::string& caption, const std::string& text) override;
    bool askText(const std::string& caption, const std::string& prompt, std::string& text) override;
    SetupOutcome runSetup() override;
    void showError(const std::string& message) override;

    // What shows the Setup dialog; its own boxes go through these dialogs too.
    std::function<SetupOutcome(Dialogs& dialogs)> setupDialog;
};

// The application-wide error display: the message, with a full stop added when its last
// character sorts after ".", the program's title as caption, an error icon.
std::string errorDisplayText(const std::string& message);
void showApplicationError(const std::string& message);

// The window title that shows caption. Qt gives a window without a title the program's file
// name, so an empty caption is one blank, which shows as nothing.
QString windowCaption(const std::string& caption);

// The width a box needs for its caption, the buttons of its title bar included.
int messageBoxWidthForCaption(const QWidget& box);

// A box that looks like the program's dialogs: their font, buttons with their text only, and
// its text where the icon would be when it shows none. Shown, it stands in the middle of the
// screen and is wide enough for its caption.
std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const std::string& caption,
                                            const std::string& text,
                                            QMessageBox::StandardButtons buttons);

} // namespace quillory
