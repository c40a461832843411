#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::startup {

// Version.txt beside the program: one supported version per line, Medisoft's and the practice
// data's alike.
class SupportedVersions {
public:
    // Nothing when the file cannot be read.
    static std::optional<SupportedVersions> load(const std::string& path);
    explicit SupportedVersions(std::string_view text);

    // True when a line equals version as a whole, letter case ignored; blanks count.
    bool supports(std::string_view version) const;

private:
    std::vector<std::string> lines_;
};

} // namespace quillory::startup
