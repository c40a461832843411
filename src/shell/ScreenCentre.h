#pragma once

class QWidget;

namespace quillory {

// Moves a window that is not shown yet so that it stands in the middle of the primary screen's
// work area. Qt would centre it itself, but with a title bar guessed 40 pixels high where the
// window manager has not yet said how high its title bars are.
void centreOnScreen(QWidget& window);

} // namespace quillory
