/*
 * Checks logColumnText against a table of byte strings. Printable ASCII and well-formed UTF-8 come
 * back unchanged. Tab, carriage return and line feed become two-character escapes, and a backslash
 * is doubled. Every other control byte, and every byte that is not part of well-formed UTF-8,
 * becomes a hex escape. Each failure reports the name of its case.
 */
#include "cli/LogColumn.h"

#include <gtest/gtest.h>

namespace quillory::cli {
namespace {

// A malformed sequence is escaped byte by byte, as the cut-off and overlong cases show, while the
// plain bytes around it stay as they are.
TEST(LogColumn, ShowsUtf8TextAsItIsAndEveryOtherByteAsAnEscape) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"printable text", "MSH|^~&|LAB QRD|1", "MSH|^~&|LAB QRD|1"},
        {"line breaking bytes", "a\tb\rc\nd", "a\\tb\\rc\\nd"},
        {"backslash", "a\\x1b", "a\\\\x1b"}, // cannot pass for an escaped ESC
        {"escape sequence", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"zero byte", "a\0b"s, "a\\x00b"},
        {"frame bytes", "\x0bMSH\r\x1c\r", "\\x0bMSH\\r\\x1c\\r"},
        {"delete", "\x7f", "\\x7f"},
        {"every other C0 byte", "\x01\x08\x0c\x1f", "\\x01\\x08\\x0c\\x1f"},
        {"C1 control in UTF-8",
         "\xc2\x9b"
         "2J\xc2\x80",
         "\\xc2\\x9b2J\\xc2\\x80"},
        // Raw C1 bytes: CSI (0x9B) on a terminal that reads 8-bit controls.
        {"raw C1 controls",
         "\x9b"
         "2J\x80\x9f",
         "\\x9b2J\\x80\\x9f"},
        {"Windows-1252 text", "M\xdcLLER \x92\xe9", "M\\xdcLLER \\x92\\xe9"},
        {"UTF-8 text", "M\xc3\x9cLLER\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80",
         "M\xc3\x9cLLER\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"0xC2 at the end", "\xc2", "\\xc2"},
        {"cut-off character", "\xe2\x82x", "\\xe2\\x82x"},
        {"lone continuation byte",
         "a\xbf"
         "b",
         "a\\xbfb"},
        {"overlong form of /", "\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"never in UTF-8", "\xfe\xff", "\\xfe\\xff"},
    };
    // A failure prints the case's name, since the bytes alone would be hard to read in the output.
    for (const auto& c : cases)
        EXPECT_EQ(logColumnText(c.bytes), c.shown) << c.name;
}

} // namespace
} // namespace quillory::cli
