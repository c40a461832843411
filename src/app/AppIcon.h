#pragma once

#include <QIcon>
#include <QPixmap>

namespace quillory {

// The program's own icon, drawn here: a quill over a test tube on a blue tile.
QPixmap appIconPixmap(int size);
QIcon appIcon();

} // namespace quillory
