#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace quillory::setup {

// Lets the user choose a folder of the file system, starting at its root with nothing selected.
// The chosen folder's path, or an empty text when the user cancels.
QString browseForFolder(QWidget* parent, const QString& title);

// Where the folder browser goes: centred on the size of the work area (the desktop without its
// panels), each half rounded towards zero. The work area's own offset is left out on purpose, as
// users of the older program know the browser's place.
QPoint folderBrowserPosition(const QRect& workArea, const QSize& browser);

} // namespace quillory::setup
