#pragma once

#include "app/TrayMenuModel.h"
#include "startup/LogCommands.h"

#include <QMenu>
#include <memory>

class QStyle;

namespace quillory {

// The tray icon's popup menu, as trayMenu::topLevelEntries() lists it, drawn by
// TrayMenuPainter. It holds the actions; TrayApplication connects them.
class TrayMenu : public LoggingMenu {
public:
    TrayMenu();
    ~TrayMenu() override;

    QMenu& menu();
    QMenu& loggingMenu();
    void popupAt(const QPoint& position);

    // LoggingMenu
    void setChecked(bool onChecked, bool offChecked) override;
    void setOnEnabled(bool enabled) override;

    QAction* about = nullptr;
    QAction* setup = nullptr;
    QAction* loggingOn = nullptr;
    QAction* loggingOff = nullptr;
    QAction* deleteLog = nullptr;
    QAction* viewLog = nullptr;
    QAction* resendPatient = nullptr;
    QAction* insuranceExport = nullptr;
    QAction* exit = nullptr;

private:
    class DrawnMenu;
    QAction*& actionOf(trayMenu::Item item);
    std::unique_ptr<QStyle> style_;
    std::unique_ptr<DrawnMenu> menu_;
    DrawnMenu* logging_ = nullptr; // owned by menu_
};

} // namespace quillory
