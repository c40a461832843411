/*
 * Tells the user once, on the log stream and in a message box, that the desktop has no
 * notification area; told_ silences later checks, while an available area returns without setting
 * it.
 */
#include "app/NotificationAreaCheck.h"

#include "ui/Dialogs.h"

#include <ostream>

namespace quillory {

void NotificationAreaCheck::check(bool available) {
    if (available || told_)
        return;
    told_ = true;
    log_ << "quillory: this desktop has no notification area (system tray), so the icon and its "
            "menu cannot be shown; they appear once one is added"
         << std::endl;
    dialogs_.showMessage(kNoNotificationAreaCaption,
                         "This desktop has no notification area (system tray), so Quillory's "
                         "icon and menu cannot be shown.  The transfers go on.  Add a "
                         "notification area to the desktop's panel and the icon appears there.");
}

} // namespace quillory
