#pragma once

#include <QDialog>
#include <string>

namespace quillory {

class SplashPanel;

// A borderless window that stays on top, centred on the desktop, filled by the splash's panel:
// what the splash and the about box have in common.
class PictureDialog : public QDialog {
public:
    PictureDialog(const char* caption, const std::string& setupVersionLine, QWidget* parent);

protected:
    SplashPanel& panel() { return *panel_; }

private:
    SplashPanel* panel_;
};

} // namespace quillory
