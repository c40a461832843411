/*
 * Reads or rewrites one key of INI text held in a string, leaving every other byte as it was.
 * splitLines cuts the text into Line records that hold offsets and a kind, using classify. locate
 * then finds the first line holding the key in any section of the given name, or else the line
 * after which a new entry belongs in the first such section. Section and key names match ignoring
 * ASCII case and surrounding spaces and tabs. iniWriteValue checks the names and value first, then
 * builds the new text from slices of the old one at those offsets.
 */
#include "core/IniText.h"

#include "core/AsciiCase.h"
#include "core/Error.h"
#include "core/Trim.h"

#include <vector>

namespace quillory {
namespace {

// Skipped only at offset 0 of the text, so a leading BOM never becomes part of the first section
// or key name.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool sameName(std::string_view a, std::string_view b) {
    return ascii::equalsIgnoringCase(trimmed(a, kSpaceAndTab), trimmed(b, kSpaceAndTab));
}

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct Line {
    std::size_t begin = 0; // offset of the first byte after leading blanks (and a BOM)
    std::size_t end = 0;   // offset just past the content, before the line ending
    std::size_t next = 0;  // offset of the following line
    LineKind kind = LineKind::Blank;
    std::string_view name;  // section name or key name, untrimmed
    std::size_t equals = 0; // offset of the entry's first '='
};

Line classify(std::string_view text, std::size_t begin, std::size_t end, std::size_t next) {
    Line line;
    line.begin = begin;
    line.end = end;
    line.next = next;
    if (begin == 0 && text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        line.begin = kUtf8Bom.size();
    while (line.begin < end && kSpaceAndTab.find(text[line.begin]) != std::string_view::npos)
        ++line.begin;
    const std::string_view content = text.substr(line.begin, end - line.begin);
    if (content.empty()) {
        line.kind = LineKind::Blank;
    } else if (content.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (content.front() == '[') {
        // A header without ']' still opens a section, so its keys never leak into the one above.
        line.kind = LineKind::Section;
        // Without ']' find gives npos, and npos - 1 as a count takes the rest of the line, so
        // "[Main" still names "Main"; "[]" names an empty section.
        line.name = content.substr(1, content.find(']') - 1);
    } else if (const auto eq = content.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Entry;
        line.name = content.substr(0, eq);
        line.equals = line.begin + eq;
    } else {
        line.kind = LineKind::Other;
    }
    return line;
}

// Lines end at LF. A last line without LF ends at the end of the text, and a final LF adds no
// empty line, so empty text gives no lines.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto newline = text.find('\n', begin);
        const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        // Only a CR just before the LF is dropped; a lone CR stays in the content.
        if (end > begin && text[end - 1] == '\r')
            --end;
        lines.push_back(classify(text, begin, end, next));
        begin = next;
    }
    return lines;
}

struct Place {
    std::optional<std::size_t> entry;       // the first line holding the key
    std::optional<std::size_t> insertAfter; // last entry or header of the first such section
};

// Every header of a matching name reopens the search, but only the first one moves insertAfter.
// Blank and comment lines never move it, so a new key goes after the section's last entry, ahead
// of its trailing comments. In "[A]\nx=1\n;c\n[B]", a missing key y goes right after "x=1".
Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Place place;
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == LineKind::Section) {
            inSection = sameName(line.name, section);
            // True only at the first matching header, because insertAfter is set there and stays
            // set.
            inFirstSection = inSection && !place.insertAfter;
            if (inFirstSection)
                place.insertAfter = i;
        } else if (inSection && (line.kind == LineKind::Entry || line.kind == LineKind::Other)) {
            if (line.kind == LineKind::Entry && sameName(line.name, key)) {
                place.entry = i;
                return place;
            }
            if (inFirstSection)
                place.insertAfter = i;
        }
    }
    return place;
}

// Copies the first line's ending: CR LF when it ends so, otherwise LF, which is also the answer
// for text with no newline.
std::string_view lineEnding(std::string_view text) {
    const auto newline = text.find('\n');
    const bool crlf = newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r';
    return crlf ? "\r\n" : "\n";
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

void checkWritable(std::string_view section, std::string_view key, std::string_view value) {
    // Appended piece by piece: "x" + std::string draws a false -Wrestrict from GCC 12 (bug 105329).
    std::string where = "\"";
    where.append(key).append("\" in section \"").append(section).append("\"");
    // A blank name, a line break or ']' in a section name, or in a key an '=' or a leading ';' or
    // '[', would read back as a different section, key, comment or header.
    const bool badSection = trimmed(section, kSpaceAndTab).empty() || hasLineBreak(section) ||
                            section.find(']') != std::string_view::npos;
    const std::string_view name = trimmed(key, kSpaceAndTab);
    const bool badKey = name.empty() || hasLineBreak(key) ||
                        key.find('=') != std::string_view::npos || name.front() == ';' ||
                        name.front() == '[';
    if (badSection || badKey)
        throw Error("Cannot write " + where + ": the name cannot be stored in a settings file.");
    if (hasLineBreak(value))
        throw Error("Cannot write " + where +
                    ": the value contains a line break, which a settings file cannot hold.");
}

} // namespace

// Returns nothing when no matching section holds the key. Otherwise it gives the text after the
// first '=', with its blanks trimmed and cut to at most kIniValueMaxLength bytes.
std::optional<std::string> iniReadValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    const std::vector<Line> lines = splitLines(text);
    const Place place = locate(lines, section, key);
    if (!place.entry)
        return std::nullopt;
    const Line& line = lines[*place.entry];
    const std::string_view value =
        trimmed(text.substr(line.equals + 1, line.end - line.equals - 1), kSpaceAndTab);
    return std::string(value.substr(0, kIniValueMaxLength));
}

std::string iniWriteValue(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value) {
    checkWritable(section, key, value);
    const std::vector<Line> lines = splitLines(text);
    const Place place = locate(lines, section, key);
    const std::string_view eol = lineEnding(text);
    std::string out;
    out.reserve(text.size() + key.size() + value.size() + section.size() + 8);

    if (place.entry) {
        // Keep the key's own spelling and spacing; only the value after '=' changes.
        const Line& line = lines[*place.entry];
        // The blanks right after '=' are kept, so "Key = old" becomes "Key = new". The old value
        // up to the line's end is replaced, and its line ending is kept by the slice from
        // line.end.
        std::size_t valueStart = line.equals + 1;
        while (valueStart < line.end &&
               kSpaceAndTab.find(text[valueStart]) != std::string_view::npos)
            ++valueStart;
        out.append(text.substr(0, valueStart)).append(value);
        out.append(text.substr(line.end));
        return out;
    }
    // The new entry goes after the whole insertAfter line, its ending included, or at the very end
    // when no matching section exists.
    const std::size_t splitAt = place.insertAfter ? lines[*place.insertAfter].next : text.size();
    out.append(text.substr(0, splitAt));
    // When the text did not end in a newline, one is added so that the new line is not joined to
    // the last one.
    if (!out.empty() && out.back() != '\n')
        out.append(eol);
    // No matching section exists, so a new header is written at the end with the entry under it.
    if (!place.insertAfter)
        out.append("[").append(section).append("]").append(eol);
    out.append(key).append("=").append(value).append(eol);
    out.append(text.substr(splitAt));
    return out;
}

} // namespace quillory
