/*
 * Maps Qt key codes to splash actions: Return and Enter close, F8 closes and forgets the practice,
 * and any other key does nothing.
 */
#include "shell/SplashKeys.h"

#include <Qt>

namespace quillory {

SplashKeyAction splashKeyAction(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return SplashKeyAction::Close;
    case Qt::Key_F8:
        return SplashKeyAction::ForgetPracticeAndClose;
    default:
        return SplashKeyAction::None;
    }
}

} // namespace quillory
