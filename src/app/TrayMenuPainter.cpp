/*
 * Paints the tray menu's pieces on any QPainter. Each item rect is narrowed on the left before it
 * is filled, so top-level rows leave x < 20 free for the band. Submenu rows start at x = 1, with
 * room for a 16-pixel bulb. The band is a fixed black rectangle with the product name drawn
 * rotated to read upward.
 */
#include "app/TrayMenuPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quillory::trayMenu {

namespace {

void paintText(QPainter& painter, QRect rect, const QString& text, const QColor& colour) {
    painter.setPen(colour);
    // TextDontClip lets a caption run past its rect instead of being cut off.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     text);
}

QPixmap bulb(bool lit) {
    // A fresh 16 by 16 transparent picture on each call. The lit bulb is yellow with a translucent
    // glow; the unlit one is grey.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 236, 120, 110));
        p.drawEllipse(QRectF(0.5, 0, 15, 13)); // glow
    }
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(lit ? QColor(255, 214, 0) : QColor(215, 215, 215));
    p.drawEllipse(QRectF(3.5, 1.5, 9, 9));
    p.setBrush(QColor(150, 150, 160));
    p.drawRect(QRectF(5.5, 10.5, 5, 4)); // screw base
    p.drawLine(QPointF(5.5, 12.5), QPointF(10.5, 12.5));
    return pixmap;
}

} // namespace

std::optional<int> itemWidth(Item item) {
    switch (item) {
    case Item::Exit:
        return kExitWidth;
    case Item::View:
        return kViewWidth;
    default:
        return std::nullopt;
    }
}

void paintTopLevelItem(QPainter& painter, QRect item, const QString& caption, bool selected,
                       const Colours& colours) {
    item.setLeft(kTopLevelLeft);
    painter.fillRect(item, selected ? colours.highlight : colours.menu);
    paintText(painter, item, caption, selected ? colours.highlightedText : colours.text);
}

void paintSubmenuItem(QPainter& painter, QRect item, const QString& caption, bool selected,
                      const QPixmap* bulb, const Colours& colours) {
    item.setLeft(kSubmenuLeft);
    painter.fillRect(item, selected ? colours.highlight : colours.menu);
    if (bulb)
        painter.drawPixmap(2, item.top() + 2, *bulb);
    QRect text = item;
    text.setLeft(kSubmenuTextLeft);
    paintText(painter, text, "   " + caption, selected ? colours.highlightedText : colours.text);
}

int bandTextStart(int menuHeight, int textWidth) {
    // Worked example: menuHeight 120 and textWidth 40 give 40 + 40 = 80. The upward text then
    // covers y 40 to 80, centred on 60.
    return (menuHeight - textWidth) / 2 + textWidth; // C++ division drops toward zero too
}

void paintSideBand(QPainter& painter, int menuHeight) {
    painter.save();
    // The black fill has a fixed height of 130, whatever menuHeight is passed.
    painter.fillRect(QRect(0, 0, kBandWidth, kBandHeight), Qt::black);
    QFont font("Tahoma");
    font.setPixelSize(kBandTextPixels);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(kBandText);
    // The text's top edge lies on x = 0 and it runs upward from the start point.
    painter.translate(0, bandTextStart(menuHeight, width));
    painter.rotate(-90);
    painter.drawText(QPoint(0, metrics.ascent()), kBandText);
    painter.restore();
}

QPixmap picture(int index) {
    // Any other index gives a transparent blank of the same size.
    if (index == kUnlitBulb || index == kLitBulb)
        return bulb(index == kLitBulb);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return blank;
}

} // namespace quillory::trayMenu
