#include "channels/ResultFileName.h"

#include "core/AsciiCase.h"
#include "core/Windows1252.h"
#include "practice/Hl7Escape.h"

#include <algorithm>
#include <array>

namespace quillory {

namespace {

bool isBlankOrControl(unsigned char c) {
    return c <= ' ' || c == 0x7F;
}

bool forbiddenInName(unsigned char c) {
    static constexpr std::string_view forbidden = "/\\<>:\"|?*";
    return c < ' ' || c == 0x7F || forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// Windows opens the device, not a file, for these names whatever their extension: it looks at
// the part before the first dot, trailing blanks removed. The digit may be a superscript one,
// two or three (Windows-1252 bytes B9, B2, B3).
bool isWindowsDeviceName(std::string_view name) {
    static const std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    std::string_view device = name.substr(0, name.find('.'));
    while (!device.empty() && device.back() == ' ')
        device.remove_suffix(1);
    const std::string upper = ascii::uppered(device);
    if (std::find(plain.begin(), plain.end(), upper) != plain.end())
        return true;
    if (upper.size() != 4 || !(upper.starts_with("COM") || upper.starts_with("LPT")))
        return false;
    const unsigned char digit = static_cast<unsigned char>(upper[3]);
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

std::string_view afterFirstCarriageReturn(std::string_view message) {
    const std::size_t cr = message.find('\r');
    return cr == std::string_view::npos ? message : message.substr(cr + 1);
}

} // namespace

std::optional<std::string> resultFileName(std::string_view chart) {
    while (!chart.empty() && isBlankOrControl(chart.front()))
        chart.remove_prefix(1);
    while (!chart.empty() && isBlankOrControl(chart.back()))
        chart.remove_suffix(1);
    // Windows drops dots and blanks at the end of a name, so a chart part that ends in one, taken
    // alone (as by a reader that strips ".HL7"), names another file there. Blanks are gone by now;
    // "." and ".." end in a dot too.
    if (chart.empty() || chart.back() == '.' || isWindowsDeviceName(chart))
        return std::nullopt;
    if (std::any_of(chart.begin(), chart.end(),
                    [](char c) { return forbiddenInName(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    std::optional<std::string> name = windows1252ToUtf8(chart);
    if (name)
        *name += ".HL7";
    return name;
}

std::string sameFileKey(std::string_view utf8Name) {
    return caseFoldedUtf8(utf8Name);
}

bool sameMessageAfterHeader(std::string_view a, std::string_view b) {
    return afterFirstCarriageReturn(a) == afterFirstCarriageReturn(b);
}

bool holdsOnlyMessagesOf(std::string_view content, std::string_view chart) {
    // The builder writes the chart number escaped, followed by its next component.
    std::string patientId = "\rPID|1||";
    appendHl7Escaped(patientId, chart);
    patientId += '^';
    // Messages follow one another, each beginning with "MSH|" and holding one PID segment.
    std::size_t start = 0;
    while (start < content.size()) {
        if (content.substr(start, 4) != "MSH|")
            return false;
        const std::size_t next = std::min(content.find("\rMSH|", start), content.size() - 1) + 1;
        const std::string_view message = content.substr(start, next - start);
        if (message.find(patientId) == std::string_view::npos)
            return false;
        start = next;
    }
    return true;
}

} // namespace quillory
