#include "shell/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

namespace quillory {

int execModal(QDialog& dialog) {
    dialog.setWindowModality(Qt::WindowModal);
    QWidget* under = QApplication::activeModalWidget();
    if (!dialog.parentWidget() && under && under != &dialog) {
        // Transient rather than a child: a child would hide with the window under it, and the
        // splash hides itself when its time is up, whatever box is over it.
        dialog.winId();
        dialog.windowHandle()->setTransientParent(under->windowHandle());
    }
    return dialog.exec();
}

} // namespace quillory
