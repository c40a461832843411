#pragma once

#include <iosfwd>

namespace quillory {

class Dialogs;

inline constexpr const char* kNoNotificationAreaCaption = "No Notification Area";

// A desktop without a notification area (system tray) shows no icon, and so no menu: the program
// would run unseen. The check says so, once, on stderr and in a box; the icon appears as soon as
// a notification area does.
class NotificationAreaCheck {
public:
    NotificationAreaCheck(Dialogs& dialogs, std::ostream& log) : dialogs_(dialogs), log_(log) {}
    // available: whether the desktop has a notification area now.
    void check(bool available);

private:
    Dialogs& dialogs_;
    std::ostream& log_;
    bool told_ = false;
};

} // namespace quillory
