/*
 * Centres a window on the primary screen's work area, and leaves it in place when there is no
 * primary screen.
 */
#include "shell/ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quillory {

void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

} // namespace quillory
