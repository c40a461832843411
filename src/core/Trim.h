#pragma once

#include <string_view>

namespace quillory {

// Which bytes count as blank depends on the format, so every caller names its set: Advantage
// fields are padded with spaces, INI and settings text also allows tabs, and dBASE fields written
// by other programs may be padded with NULs.
inline constexpr std::string_view kSpace = " ";
inline constexpr std::string_view kSpaceAndTab = " \t";
inline constexpr std::string_view kSpaceAndNul = std::string_view(" \0", 2);

// text without the leading and trailing bytes found in blanks; empty when nothing else is left.
constexpr std::string_view trimmed(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// text without the trailing bytes found in blanks.
constexpr std::string_view trimmedRight(std::string_view text, std::string_view blanks) {
    return text.substr(0, text.find_last_not_of(blanks) + 1); // npos + 1 == 0
}

} // namespace quillory
