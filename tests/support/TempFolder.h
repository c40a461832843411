#pragma once

#include <string>
#include <string_view>

namespace quillory::test {

// A new, empty folder in the system's temporary folder, removed with everything in it when the
// object goes. Plain standard library, so that the tests of the widget-free layers need no Qt.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of name in the folder, joined with the system's separator; file("") is the
    // folder with a trailing separator.
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

} // namespace quillory::test
