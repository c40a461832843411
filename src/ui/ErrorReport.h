#pragma once

#include <string>

namespace quillory {

// Where a failure that no caller receives is shown: the tray program's error box, a test's list.
// Windows that need no other box take this alone; Dialogs adds the questions.
class ErrorReport {
public:
    virtual ~ErrorReport() = default;
    virtual void showError(const std::string& message) = 0;
};

} // namespace quillory
