/*
 * Paints the splash picture into a pixmap, with antialiasing, in layers. First a vertical
 * white-to-pale-blue gradient, then a quill drawn upright at the origin and moved and tilted here,
 * then the italic name with its tagline and rule, and last three translucent ribbons low in the
 * picture. Positions are fixed pixels chosen for the layout's picture size; only the background
 * and the ribbon lengths follow the size given.
 */
#include "shell/SplashArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace quillory {
namespace {

// kInk colours the quill's shaft and nib and the name; kSky colours the vane.
const QColor kInk(0x1F, 0x4E, 0x79);
const QColor kSky(0x5B, 0x8D, 0xB8);

void paintBackground(QPainter& painter, QSize size) {
    // The gradient runs from white at the top to pale blue at the bottom, over the full height.
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    gradient.setColorAt(1.0, QColor(0xE4, 0xEE, 0xF7));
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
}

// A feather standing upright with its nib at the origin; the caller tilts it.
void paintQuill(QPainter& painter) {
    // y grows downward, so the vane runs up from just above the nib (y -6) to its tip near y -78,
    // bulging farther to the left than to the right.
    QPainterPath vane;
    vane.moveTo(0, -6);
    vane.cubicTo(-17, -24, -15, -58, 2, -78);
    vane.cubicTo(11, -56, 10, -26, 0, -6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSky);
    painter.drawPath(vane);

    // Notches in the vane, as on a real feather.
    painter.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Each pair runs from on or near the shaft out onto the vane; the white pen makes the notches
    // read as gaps.
    for (const auto& [from, to] : std::array<std::pair<QPointF, QPointF>, 3>{
             {{{-1, -30}, {-12, -38}}, {{-1, -46}, {-12, -56}}, {{1, -40}, {8, -48}}}})
        painter.drawLine(from, to);

    painter.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The shaft leans slightly right, reaching x 1.5 near the vane's tip at x 2.
    painter.drawLine(QPointF(0, 0), QPointF(1.5, -74));
    QPainterPath nib;
    nib.moveTo(-2.5, -4);
    // The nib's point reaches 6 pixels below the origin, past where the shaft starts.
    nib.lineTo(0, 6);
    nib.lineTo(2.5, -4);
    nib.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawPath(nib);
}

void paintName(QPainter& painter) {
    QFont name("Times New Roman");
    name.setPixelSize(46);
    name.setItalic(true);
    painter.setFont(name);
    painter.setPen(kInk);
    // The baseline sits at y 66, to the right of the quill, whose nib is placed at x 50.
    painter.drawText(QPointF(92, 66), "Quillory");

    QFont tagline("Tahoma");
    tagline.setPixelSize(13);
    painter.setFont(tagline);
    painter.setPen(QColor(0x5A, 0x6B, 0x7D));
    painter.drawText(QPointF(95, 88), "Patient demographics for your laboratory");

    painter.setPen(QPen(QColor(0xA9, 0xC4, 0xE0), 1));
    // y 100.5 puts the 1-pixel line on a pixel row's centre, so antialiasing keeps it sharp.
    painter.drawLine(QPointF(24, 100.5), QPointF(546, 100.5));
}

// Three ribbons crossing the picture between the title lines and the support line.
void paintRibbons(QPainter& painter, QSize size) {
    struct Ribbon {
        qreal y, lift, width;
        QColor color;
    };
    const std::array<Ribbon, 3> ribbons{{
        {300, 34, 16, QColor(0x5B, 0x8D, 0xB8, 70)},
        {314, -26, 10, QColor(0x1F, 0x4E, 0x79, 60)},
        {326, 20, 5, QColor(0x8F, 0xB3, 0xD9, 120)},
    }};
    // Ribbons start 10 pixels left of the picture and end 10 right of it, so their round caps fall
    // outside. For width 570, the first ribbon runs from (-10, 300) through controls (171, 266)
    // and (342, 334) to (580, 283).
    const qreal w = size.width();
    for (const Ribbon& ribbon : ribbons) {
        QPainterPath path;
        path.moveTo(-10, ribbon.y);
        path.cubicTo(w * 0.3, ribbon.y - ribbon.lift, w * 0.6, ribbon.y + ribbon.lift, w + 10,
                     ribbon.y - ribbon.lift / 2);
        painter.setPen(QPen(ribbon.color, ribbon.width, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

} // namespace

QPixmap paintSplashArtwork(QSize size) {
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter, size);
    // save and restore confine the translate and the 28-degree rotation to the quill, so the name
    // and ribbons draw unrotated.
    painter.save();
    painter.translate(50, 88);
    painter.rotate(28);
    paintQuill(painter);
    painter.restore();
    paintName(painter);
    paintRibbons(painter, size);
    return picture;
}

} // namespace quillory
