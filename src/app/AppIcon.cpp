/*
 * Draws the program icon on a 32-by-32 design grid scaled to the requested pixel size: a rounded
 * blue tile, a white tube half filled with red, and a yellow quill. appIcon gathers eight sizes
 * into one QIcon, so each size is drawn sharp rather than scaled from another.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace quillory {

QPixmap appIconPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on the 32-unit grid; for size 16 they halve, so the tile at
    // (1,1,30,30) covers pixels 0.5 to 15.5.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 78, 140));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // A test tube, filled halfway.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(17, 6, 8, 21), 4, 4);
    p.setBrush(QColor(230, 60, 70));
    p.drawRoundedRect(QRectF(18.5, 16, 5, 9.5), 2.5, 2.5);
    // A quill leaning across it.
    QPainterPath quill;
    quill.moveTo(5, 27);
    quill.cubicTo(8, 17, 12, 9, 19, 4);
    // Returning from the tip to the start along a flatter curve closes a thin feather shape
    // between the two curves.
    quill.cubicTo(17, 12, 13, 19, 5, 27);
    p.setBrush(QColor(250, 210, 80));
    p.drawPath(quill);
    p.setPen(QPen(QColor(250, 210, 80), 1.2));
    p.drawLine(QPointF(5, 27), QPointF(3, 30));
    return pixmap;
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(appIconPixmap(size));
    return icon;
}

} // namespace quillory
