#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Letter case of ASCII only. Texts here are Windows-1252 bytes (practice data, file and field
// names), so bytes 0x80-0xFF such as 0xDC ("Ü") never change, whatever the C locale says; and a
// char is never passed to std::tolower, which is undefined for a negative value.
namespace quillory::ascii {

constexpr bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

constexpr char toLower(char c) {
    return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char toUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toLower(c);
    return out;
}

inline std::string uppered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toUpper(c);
    return out;
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toLower(a[i]) != toLower(b[i]))
            return false;
    }
    return true;
}

} // namespace quillory::ascii
