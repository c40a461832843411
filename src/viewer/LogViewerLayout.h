#pragma once

#include <QRect>
#include <QSize>
#include <optional>

namespace quillory {

// The log viewer's client size when it is neither maximized nor minimized.
inline constexpr QSize kLogViewerSize{761, 385};

// Where the log viewer's two panels go in a client area of the given size: the grid's panel on
// top and the buttons' panel (41 pixels high) below it, 8 pixels from the window's left, right
// and bottom edges and from each other, the grid's panel 8 pixels from the top.
struct LogViewerPanels {
    QRect grid, buttons;
};
LogViewerPanels logViewerPanels(QSize client);

// The size the viewer goes back to after the window system gave it size in state: its own size
// unless it is maximized, minimized or full screen. Nothing when size is right as it is. Its
// border is not for dragging, but window managers allow maximizing only windows whose border
// can be dragged, so the viewer undoes what a drag did.
std::optional<QSize> logViewerSizeToRestore(Qt::WindowStates state, QSize size);

} // namespace quillory
