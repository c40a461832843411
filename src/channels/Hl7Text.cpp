/*
 * Splits single-byte texts into lines and delimited pieces, finds and strips a received message's
 * framing, and turns a reply into the text the transfer log records, reading the reply's lines
 * through firstLines() and its pieces through splitByDelimiter().
 */
#include "channels/Hl7Text.h"

namespace quillory {

namespace {

// Up to `wanted` lines; a line ends at CR, LF or CR LF, and a final break opens no new line.
std::vector<std::string_view> firstLines(std::string_view text, std::size_t wanted) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size() && lines.size() < wanted) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
        // CR LF is one break: for "A\r\nB" the CR at 1 ends "A", pos becomes 2, the LF there is
        // skipped, and "B" starts at 3.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

} // namespace

void splitByDelimiter(std::string_view text, char delimiter, StringList& list) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t found = text.find(delimiter, pos);
        if (found == std::string_view::npos) {
            list.emplace_back(text.substr(pos));
            return;
        }
        list.emplace_back(text.substr(pos, found - pos));
        // For "a||b|" this gives "a", "", "b"; the last bar leaves pos at the end, so the loop
        // ends with no empty piece.
        pos = found + 1;
    }
}

bool splitHeaderFields(std::string_view message, StringList& list) {
    StringList segments;
    // Segments end only at CR, so a message broken by LF alone is one segment and yields false.
    splitByDelimiter(message, '\r', segments);
    if (segments.size() < 2)
        return false;
    splitByDelimiter(segments[0], '|', list);
    splitByDelimiter(segments[1], '|', list);
    return true;
}

bool hasCompleteFrame(std::string_view received) {
    return received.find(kFrameStart) != std::string_view::npos &&
           received.find(kFrameEnd) != std::string_view::npos;
}

std::string stripFrame(std::string_view received) {
    const std::size_t start = received.find(kFrameStart);
    // Without a start byte nothing is dropped in front.
    const std::string_view inside =
        start == std::string_view::npos ? received : received.substr(start + 1);
    const std::size_t end = inside.find(kFrameEnd);
    if (end == std::string_view::npos)
        return {};
    return std::string(inside.substr(0, end));
}

std::string replyResultText(std::string_view reply) {
    const std::vector<std::string_view> lines = firstLines(reply, 2);
    if (lines.size() < 2)
        return {};
    const std::string_view second = lines[1];
    // For "MSA|CA|7", characters 4 and 5 are "CA"; the size check keeps substr from throwing on a
    // shorter line.
    if (second.size() >= 6 && second.substr(4, 2) == "CA")
        return "Data Sent OK";
    StringList pieces;
    splitByDelimiter(second, '|', pieces);
    return pieces.size() >= 4 ? pieces[3] : std::string();
}

} // namespace quillory
