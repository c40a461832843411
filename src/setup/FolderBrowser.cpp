/*
 * Asks the user for a folder through Qt's own directory dialog, which opens at the file system
 * root. An event filter places the dialog on its first Show, once its frame size is known.
 * browseForFolder installs the filter, runs the dialog modally and returns the first selection
 * with native separators. folderBrowserPosition computes the point.
 */
#include "setup/FolderBrowser.h"

#include "shell/ModalDialog.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

namespace quillory::setup {
namespace {

// Moves the browser once it is shown and its frame is known; its size stays as it is.
class PlaceWhenShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* browser = qobject_cast<QWidget*>(watched);
        // Only the first Show moves the browser; any later one passes through untouched.
        if (browser && event->type() == QEvent::Show && !placed_) {
            placed_ = true;
            const QScreen* screen =
                browser->screen() ? browser->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                browser->move(folderBrowserPosition(screen->availableGeometry(),
                                                    browser->frameGeometry().size()));
                browser->update();
            }
        }
        // Returning the base result lets the Show event reach the browser as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    bool placed_ = false;
};

} // namespace

// Example: a 1920x1040 work area and a 600x400 frame give (960-300, 520-200) = (660, 320).
QPoint folderBrowserPosition(const QRect& workArea, const QSize& browser) {
    return {workArea.width() / 2 - browser.width() / 2,
            workArea.height() / 2 - browser.height() / 2};
}

QString browseForFolder(QWidget* parent, const QString& title) {
    QFileDialog browser(parent, title, QDir::rootPath());
    browser.setFileMode(QFileDialog::Directory);
    browser.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks |
                       // The platform's own dialog cannot be placed by the program.
                       QFileDialog::DontUseNativeDialog);
    PlaceWhenShown placement;
    browser.installEventFilter(&placement);
    if (execModal(browser) != QDialog::Accepted)
        return {};
    // An empty selection list still yields an empty text, the same result as Cancel.
    const QStringList chosen = browser.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

} // namespace quillory::setup
