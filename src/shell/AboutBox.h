#pragma once

#include "shell/PictureDialog.h"

namespace quillory {

namespace platform {
class Registry;
}

// The splash's picture on demand, shown modally (exec()) until the window, the picture or a
// label other than the setup version line is clicked. It has no timer and takes no keys.
class AboutBox : public PictureDialog {
public:
    // The setup version is read from the registry here.
    explicit AboutBox(const platform::Registry& registry, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quillory
