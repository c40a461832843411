#include "app/QtDialogs.h"

#include "core/Windows1252.h"
#include "shell/ModalDialog.h"
#include "shell/ScreenCentre.h"
#include "shell/WindowFonts.h"
#include "startup/StartupTexts.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QShowEvent>

namespace quillory {

namespace {

// Our texts and the system's are UTF-8; what comes from the practice is Windows-1252 bytes.
QString fromBytes(const std::string& text) {
    const QString utf8 = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromStdString(windows1252ToUtf8ForDisplay(text));
}

// The desktop's theme puts its icons on OK, Yes, No and Cancel; the program's buttons show text.
// A box has a close button, but none to minimize or maximize it. It stays on top as the splash
// does, so that no splash hides it, not even that of the copy that already runs.
void lookLikeTheDialogs(QDialog& box) {
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    box.setFont(dialogFont());
    for (QDialogButtonBox* buttons : box.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : buttons->buttons())
            button->setIcon(QIcon());
}

// Qt keeps room for an icon before the text even when there is none: a column of its grid, an
// indent and a margin. The text takes the whole row, as the buttons do.
void alignTextWithTheButtons(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !label)
        return;
    label->setIndent(0);
    label->setContentsMargins(0, 0, 0, 0);
    for (int i = grid->count() - 1; i >= 0; --i)
        if (grid->itemAt(i)->spacerItem())
            delete grid->takeAt(i);
    grid->removeWidget(label);
    grid->addWidget(label, 0, 0, 1, grid->columnCount());
}

// A box sizes itself only as it is shown, after Qt has placed it for its old size; it is placed
// again for its final size, wide enough for its caption.
class ProgramMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const int needed = messageBoxWidthForCaption(*this);
        if (width() < needed)
            setFixedWidth(needed);
        centreOnScreen(*this);
    }
};

} // namespace

int messageBoxWidthForCaption(const QWidget& box) {
    QFont title = box.font();
    title.setBold(true); // window managers write captions in bold, some in a larger size
    return int(QFontMetrics(title).horizontalAdvance(box.windowTitle()) * 1.25) + 90;
}

QString windowCaption(const std::string& caption) {
    return caption.empty() ? QStringLiteral(" ") : fromBytes(caption);
}

std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const std::string& caption,
                                            const std::string& text,
                                            QMessageBox::StandardButtons buttons) {
    std::unique_ptr<QMessageBox> box =
        std::make_unique<ProgramMessageBox>(icon, windowCaption(caption), fromBytes(text), buttons);
    lookLikeTheDialogs(*box);
    if (icon == QMessageBox::NoIcon)
        alignTextWithTheButtons(*box);
    return box;
}

void QtDialogs::showMessage(const std::string& caption, const std::string& text) {
    execModal(*makeMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok));
}

bool QtDialogs::askYesNo(const std::string& caption, const std::string& text) {
    const auto box =
        makeMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No);
    return execModal(*box) == QMessageBox::Yes;
}

bool QtDialogs::askText(const std::string& caption, const std::string& prompt, std::string& text) {
    QInputDialog box;
    box.setWindowTitle(windowCaption(caption));
    box.setLabelText(fromBytes(prompt));
    box.setTextValue(QString::fromStdString(text));
    // Setting the buttons' texts makes the box build its buttons now rather than when shown.
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancel"));
    lookLikeTheDialogs(box);
    box.adjustSize();
    centreOnScreen(box);
    if (execModal(box) != QDialog::Accepted)
        return false;
    text = box.textValue().toStdString();
    return true;
}

SetupOutcome QtDialogs::runSetup() {
    return setupDialog ? setupDialog(*this) : SetupOutcome{};
}

std::string errorDisplayText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void QtDialogs::showError(const std::string& message) {
    showApplicationError(message);
}

void showApplicationError(const std::string& message) {
    execModal(*makeMessageBox(QMessageBox::Critical, startup::kTitle, errorDisplayText(message),
                              QMessageBox::Ok));
}

} // namespace quillory
