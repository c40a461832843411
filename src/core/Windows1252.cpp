/*
 * Converts Windows-1252 bytes to UTF-8 and folds letter case in UTF-8 text. decode maps each byte
 * to a code point: the table covers 0x80 to 0x9F, and every other byte equals its code point.
 * appendUtf8 then encodes that code point. caseFoldedUtf8 rebuilds code points only from one- and
 * two-byte sequences, folds them with folded and encodes them again. Every code point involved is
 * at most 0xFFFF, so at most three UTF-8 bytes are ever written.
 */
#include "core/Windows1252.h"

#include <cstdint>

namespace quillory {

namespace {

// Code points of 0x80 to 0x9F; 0 marks the undefined bytes. The rest equals Latin-1.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Encodes as one, two or three bytes; 0xE9 gives 0xC3 0xA9 (0xC0 | 3, then 0x80 | 0x29).
void appendUtf8(std::string& out, std::uint16_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

constexpr std::uint16_t kReplacement = 0xFFFD;

// Decodes bytes; an undefined byte becomes undefinedAs, or ends the decoding when that is 0.
std::optional<std::string> decode(std::string_view bytes, std::uint16_t undefinedAs) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        std::uint16_t code = byte;
        // Only this range differs from Latin-1, so only it is looked up in the table.
        if (byte >= 0x80 && byte < 0xA0) {
            code = kHighControls[byte - 0x80];
            if (code == 0)
                code = undefinedAs;
            // Reached only when undefinedAs was 0 too, so the undefined byte ends decoding.
            if (code == 0)
                return std::nullopt;
        }
        appendUtf8(out, code);
    }
    return out;
}

// The small letter of code, for the capitals among the characters of Windows-1252.
std::uint16_t folded(std::uint16_t code) {
    // ASCII capitals and 0xC0 to 0xDE, except 0xD7, lie exactly 0x20 below their small letters.
    if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7))
        return static_cast<std::uint16_t>(code + 0x20);
    switch (code) {
    case 0xB5:
        return 0x3BC;
    case 0x152:
    case 0x160:
    case 0x17D:
        // In these pairs the small letter directly follows the capital.
        return static_cast<std::uint16_t>(code + 1);
    case 0x178:
        return 0xFF;
    default:
        return code;
    }
}

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string caseFoldedUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Only one- and two-byte sequences hold a capital of Windows-1252 (up to U+0178).
        if (lead >= 0xC2 && lead < 0xE0 && i + 1 < utf8.size() && isContinuation(utf8[i + 1])) {
            const auto code = static_cast<std::uint16_t>(
                (lead & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            appendUtf8(out, folded(code));
            i += 2;
        } else {
            // Only ASCII bytes are folded; other bytes pass through unchanged.
            out.push_back(lead < 0x80 ? static_cast<char>(folded(lead)) : utf8[i]);
            ++i;
        }
    }
    return out;
}

std::optional<std::string> windows1252ToUtf8(std::string_view bytes) {
    return decode(bytes, 0);
}

std::string windows1252ToUtf8ForDisplay(std::string_view bytes) {
    // kReplacement is not 0, so decode never returns nothing here.
    return *decode(bytes, kReplacement);
}

} // namespace quillory
