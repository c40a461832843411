#include "viewer/WrappedTextDelegate.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

namespace quillory {

void WrappedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // A cell shows a few lines; laying out the whole of a large request at each paint would make
    // scrolling stutter, and no cell is wide enough to show this much in its lines.
    constexpr int shownCharacters = 4096;
    const QString text = item.text.left(shownCharacters);
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget); // background, focus

    QRect area =
        style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 1, -2, -1);
    // Whole lines only: a line cut in half at the bottom reads as something else.
    const int lineSpacing = QFontMetrics(item.font).lineSpacing();
    area.setHeight(std::max(lineSpacing, area.height() / lineSpacing * lineSpacing));
    painter->save();
    painter->setClipRect(area);
    painter->setFont(item.font);
    painter->setPen(item.palette.color(
        item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    QTextOption wrapping(Qt::AlignLeft | Qt::AlignTop);
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter->drawText(QRectF(area), text, wrapping);
    painter->restore();
}

} // namespace quillory
