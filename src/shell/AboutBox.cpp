#include "shell/AboutBox.h"

#include "shell/SetupVersion.h"
#include "shell/SplashLayout.h"
#include "shell/SplashPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quillory {

AboutBox::AboutBox(const platform::Registry& registry, QWidget* parent)
    : PictureDialog(splash::kAboutCaption, setupVersionLine(registry), parent) {
    setCursor(Qt::PointingHandCursor);
    panel().onClicked = [this] { accept(); };
}

// Clicks on the panel's border reach the window itself.
void AboutBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        accept();
}

// Taken without effect, so that Escape does not close the box either.
void AboutBox::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

} // namespace quillory
