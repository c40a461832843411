#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace quillory {

// "Request Viewer": one request of the log in full, read-only, wrapped, one line per segment.
class RequestViewerDialog : public QDialog {
public:
    explicit RequestViewerDialog(const std::string& request, QWidget* parent = nullptr);
    QPlainTextEdit* textView() const { return text_; }

private:
    QPlainTextEdit* text_;
};

} // namespace quillory
