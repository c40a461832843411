/*
 * Builds a read-only dialog that shows one request's text, passed through logDisplayText, in a
 * plain text view filling the whole window with no margins and wrapped to the view's width.
 */
#include "viewer/RequestViewerDialog.h"

#include "report/LogText.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quillory {

RequestViewerDialog::RequestViewerDialog(const std::string& request, QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Request Viewer"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks inside a word when a run without blanks is wider than the view, so a long field never
    // needs a horizontal scroll.
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setPlainText(logDisplayText(request));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    resize(640, 400);
}

} // namespace quillory
