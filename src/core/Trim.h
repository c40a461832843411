#pragma once

#include <string_view>

namespace quillory {

// Which bytes count as blank depends on the format, so every caller names its set: Advantage
// fields are padded with spaces, INI and settings text also allows tabs, and dBASE fields written
// by other programs may be padded with NULs.
inline constexpr std::string_view kSpace = " ";
inline constexpr std::string_view kSpaceAndTab = " \t";
inline constexpr std::string_view kSpaceAndNul = std::string_view(" \0", 2);

constexpr bool isOneOf(char c, std::string_view blanks) {
    for (const char blank : blanks) {
        if (c == blank)
            return true;
    }
    return false;
}

// text without the leading and trailing bytes found in blanks; empty when nothing else is left.
// Loops rather than find_first_not_of, which calls memchr for every byte of the text.
constexpr std::string_view trimmed(std::string_view text, std::string_view blanks) {
    std::size_t first = 0, end = text.size();
    while (first < end && isOneOf(text[first], blanks))
        ++first;
    while (end > first && isOneOf(text[end - 1], blanks))
        --end;
    return text.substr(first, end - first);
}

// text without the trailing bytes found in blanks.
constexpr std::string_view trimmedRight(std::string_view text, std::string_view blanks) {
    std::size_t end = text.size();
    while (end > 0 && isOneOf(text[end - 1], blanks))
        --end;
    return text.substr(0, end);
}

} // namespace quillory
