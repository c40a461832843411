#pragma once

#include <QPixmap>
#include <QSize>

namespace quillory {

// The picture behind the splash's and the about box's labels: a quill and the program's name
// above, flowing ribbons below, with the middle and the bottom corners left calm for the labels.
QPixmap paintSplashArtwork(QSize size);

} // namespace quillory
