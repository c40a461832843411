/*
 * Escapes one log field byte by byte for a terminal column. Four characters get backslash escapes,
 * printable ASCII and well-formed UTF-8 characters pass through, and every other byte becomes
 * \xHH. utf8Length checks one character at a position, using byteAt, which yields 0 past the end.
 * isC1Control then picks out, from the characters utf8Length accepted, the UTF-8 form of the C1
 * controls, so they are escaped too.
 */
#include "cli/LogColumn.h"

namespace quillory::cli {

namespace {

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    // High nibble first, lowercase digits: 0xDC gives "\xdc".
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

unsigned char byteAt(std::string_view text, std::size_t i) {
    // A 0 past the end fails every continuation range, so a sequence cut off at the end of the
    // field is rejected rather than read beyond it.
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 character at i, 0 when there is none. The ranges of the
// second byte leave out overlong forms, surrogates and code points past U+10FFFF.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const unsigned char lead = byteAt(text, i);
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;
    // 0xC0 and 0xC1 are not accepted as leads because they could only begin overlong two-byte
    // forms.
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // For example, ED A0 80 is rejected because A0 is above 9F.
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (!inRange(byteAt(text, i + 1), low, high))
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!inRange(byteAt(text, i + k), 0x80, 0xBF))
            return 0;
    }
    return length;
}

// U+0080 to U+009F: terminals that read UTF-8 obey these C1 controls as they obey ESC.
bool isC1Control(std::string_view character) {
    // utf8Length has already made the second byte at least 0x80, so this test covers C2 80 to C2
    // 9F.
    return character.size() == 2 && byteAt(character, 0) == 0xC2 && byteAt(character, 1) <= 0x9F;
}

} // namespace

std::string logColumnText(std::string_view field) {
    std::string out;
    // Every input byte yields at least one output character, so the field size is a lower bound.
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        // The escaped characters are handled first because the backslash (0x5C) also falls in the
        // printable range below.
        switch (field[i]) {
        case '\t':
            out += "\\t";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        default:
            break;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            out += field[i];
        } else if (const std::size_t length = utf8Length(field, i);
                   length > 0 && !isC1Control(field.substr(i, length))) {
            out.append(field.substr(i, length));
            // The loop's ++i supplies the last step: a three-byte character at 5 leaves i at 7,
            // and the next pass reads 8.
            i += length - 1;
        } else if (length > 0) {
            // Both bytes are escaped, so C2 9B becomes "\xc2\x9b".
            for (const char c : field.substr(i, length))
                appendHex(out, static_cast<unsigned char>(c));
            i += length - 1;
        } else {
            // A byte that starts no valid character, such as 0xDC without a following 0x80–0xBF
            // byte, becomes "\xdc".
            appendHex(out, byte);
        }
    }
    return out;
}

} // namespace quillory::cli
