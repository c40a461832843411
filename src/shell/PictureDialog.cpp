/*
 * Builds the borderless, always-on-top dialog that hosts a SplashPanel. It fixes the dialog's size
 * to the splash layout and centres it on the primary screen's full geometry.
 */
#include "shell/PictureDialog.h"

#include "shell/SplashLayout.h"
#include "shell/SplashPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace quillory {

PictureDialog::PictureDialog(const char* caption, const std::string& setupVersionLine,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      panel_(new SplashPanel(setupVersionLine, this)) {
    setWindowTitle(caption);
    setFixedSize(splash::kWindowSize);
    // Without a primary screen the window keeps its default place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, splash::kWindowSize,
                                        screen->geometry()));
}

} // namespace quillory
