#pragma once

#include "app/TrayMenuModel.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <optional>

class QPainter;

namespace quillory {

// How the tray menu draws itself: a black band with the product's name written upward down the
// left edge, top-level items filled from x = 20, submenu items from x = 1 with a light bulb for
// the logging switches. Works on any painter, so tests render it to an image.
namespace trayMenu {

inline constexpr int kTopLevelLeft = 20;
inline constexpr int kSubmenuLeft = 1;
inline constexpr int kSubmenuTextLeft = 20;
inline constexpr int kBandWidth = 18;
inline constexpr int kBandHeight = 130;
inline constexpr int kExitWidth = 90;
inline constexpr int kViewWidth = 75;
inline constexpr int kBandTextPixels = 11; // the 7-point font's height at 96 dpi, plus 2
inline constexpr const char* kBandText = "Quillory";

// The width an item is measured at; none leaves the menu's own measure.
std::optional<int> itemWidth(Item item);

struct Colours {
    QColor menu, highlight, text, highlightedText;
};

void paintTopLevelItem(QPainter& painter, QRect item, const QString& caption, bool selected,
                       const Colours& colours);
// bulb is null for Delete and View.
void paintSubmenuItem(QPainter& painter, QRect item, const QString& caption, bool selected,
                      const QPixmap* bulb, const Colours& colours);
// menuHeight: the bottom edge of the Exit item, on which the name is centred.
void paintSideBand(QPainter& painter, int menuHeight);
// Where the upward text starts, for a text w pixels long.
int bandTextStart(int menuHeight, int textWidth);

// The six pictures of the menu's image list; 2 is an unlit bulb, 5 a lit one.
QPixmap picture(int index);
inline constexpr int kUnlitBulb = 2;
inline constexpr int kLitBulb = 5;

} // namespace trayMenu
} // namespace quillory
