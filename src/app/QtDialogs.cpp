#include "app/QtDialogs.h"

#include "core/Windows1252.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace quillory {

namespace {

// Our texts and the system's are UTF-8; what comes from the practice is Windows-1252 bytes.
QString fromBytes(const std::string& text) {
    const QString utf8 = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromStdString(windows1252ToUtf8ForDisplay(text));
}

} // namespace

void QtDialogs::showMessage(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, fromBytes(caption), fromBytes(text), QMessageBox::Ok);
    box.exec();
}

bool QtDialogs::askYesNo(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, fromBytes(caption), fromBytes(text),
                    QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::askText(const std::string& caption, const std::string& prompt, std::string& text) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(nullptr, fromBytes(caption), fromBytes(prompt), QLineEdit::Normal,
                              QString::fromStdString(text), &ok);
    if (ok)
        text = answer.toStdString();
    return ok;
}

SetupOutcome QtDialogs::runSetup() {
    return setupDialog ? setupDialog(*this) : SetupOutcome{};
}

std::string errorDisplayText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void ApplicationErrorReport::showError(const std::string& message) {
    showApplicationError(message);
}

void showApplicationError(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    fromBytes(errorDisplayText(message)), QMessageBox::Ok);
    box.exec();
}

} // namespace quillory
