#pragma once

#include <string>

namespace quillory::startup {

// The outcome of one start-up check. A failed check is either a message that ends the program
// once confirmed, or a question whose Yes returns to the Setup dialog.
struct CheckResult {
    enum class Kind { Passed, Message, Question };
    Kind kind = Kind::Passed;
    std::string caption, text;
    std::string detail;  // what exactly was wrong, for an administrator (quillory-cli check)
    std::string setting; // the key to change, when the check knows it better than its caller

    bool passed() const { return kind == Kind::Passed; }
    static CheckResult pass(std::string detail = {}) {
        return {Kind::Passed, {}, {}, std::move(detail), {}};
    }
    static CheckResult message(std::string caption, std::string text, std::string detail) {
        return {Kind::Message, std::move(caption), std::move(text), std::move(detail), {}};
    }
    static CheckResult question(std::string caption, std::string text, std::string detail) {
        return {Kind::Question, std::move(caption), std::move(text), std::move(detail), {}};
    }
};

} // namespace quillory::startup
