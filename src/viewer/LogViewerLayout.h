#pragma once

#include <QRect>
#include <QSize>

namespace quillory {

// The log viewer's client size, which it keeps.
inline constexpr QSize kLogViewerSize{761, 385};

// Where the log viewer's two panels go in a client area of the given size: the grid's panel on
// top and the buttons' panel (41 pixels high) below it, 8 pixels from the window's left, right
// and bottom edges and from each other, the grid's panel 8 pixels from the top.
struct LogViewerPanels {
    QRect grid, buttons;
};
LogViewerPanels logViewerPanels(QSize client);

} // namespace quillory
