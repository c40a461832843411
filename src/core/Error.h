#pragma once

#include <stdexcept>
#include <string>

namespace quillory {

// The one exception type of the project. Its what() is the text shown to the user.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A fault in one record's own bytes (a field that cannot be decoded), as opposed to a file that
// cannot be read: the first concerns one patient, the second everything read at that moment.
class DataFault : public Error {
public:
    using Error::Error;
};

} // namespace quillory
