#pragma once

namespace quillory {

enum class SplashKeyAction { None, Close, ForgetPracticeAndClose };

// What a key (a Qt::Key) does on the splash. Enter on either keyboard block closes it; F8 also
// makes start-up forget the practice.
SplashKeyAction splashKeyAction(int key);

} // namespace quillory
