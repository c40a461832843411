#pragma once

#include <QStyledItemDelegate>

namespace quillory {

// Draws a cell's text wrapped within the cell, its lines kept, breaking inside a word when the
// word is wider than the cell (HL7 fields have no blanks), and cut at the cell's bottom.
class WrappedTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace quillory
