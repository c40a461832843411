/*
 * Splits a client size into the two panels. At 761×385, the grid gets 745×320 at (8,8), and the
 * buttons get 745×41 at (8,336).
 */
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

} // namespace quillory
