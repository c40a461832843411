/*
 * Escapes HL7 delimiters, the escape character, carriage returns and line feeds in stored values.
 * The test uses a compile-time table built from the same switch that supplies the escapes.
 */
#include "practice/Hl7Escape.h"

#include <array>

namespace quillory {

namespace {

constexpr const char* escapeFor(char c) {
    switch (c) {
    case '\\':
        return "\\E\\";
    case '|':
        return "\\F\\";
    case '^':
        return "\\S\\";
    case '&':
        return "\\T\\";
    case '~':
        return "\\R\\";
    case '\r':
        return "\\X0D\\";
    case '\n':
        return "\\X0A\\";
    default:
        return nullptr;
    }
}

// One load per byte in the usual case of a value with nothing to escape.
constexpr std::array<bool, 256> needsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = escapeFor(char(c)) != nullptr;
    return table;
}();

} // namespace

void appendHl7Escaped(std::string& out, std::string_view value) {
    std::size_t plainFrom = 0;
    // Indexing by unsigned char keeps bytes above 127 inside the table. Runs of plain bytes are
    // appended in one call, so "a|b" writes "a", then \F\, then "b".
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!needsEscape[static_cast<unsigned char>(value[i])])
            continue;
        const char* escape = escapeFor(value[i]);
        out.append(value.substr(plainFrom, i - plainFrom));
        out.append(escape);
        plainFrom = i + 1;
    }
    out.append(value.substr(plainFrom));
}

} // namespace quillory
