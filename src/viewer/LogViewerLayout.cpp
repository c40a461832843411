#include "viewer/LogViewerLayout.h"

namespace quillory {

namespace {
constexpr int gap = 8;
constexpr int buttonPanelHeight = 41;
} // namespace

LogViewerPanels logViewerPanels(QSize client) {
    const int w = client.width(), h = client.height();
    return {QRect(gap, gap, w - 2 * gap, h - buttonPanelHeight - 3 * gap),
            QRect(gap, h - buttonPanelHeight - gap, w - 2 * gap, buttonPanelHeight)};
}

std::optional<QSize> logViewerSizeToRestore(Qt::WindowStates state, QSize size) {
    if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return std::nullopt;
    if (size == kLogViewerSize)
        return std::nullopt;
    return kLogViewerSize;
}

} // namespace quillory
