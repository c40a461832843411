#include "cli/LogColumn.h"

#include <gtest/gtest.h>

namespace quillory::cli {
namespace {

TEST(LogColumn, ShowsControlBytesAsEscapesAndTextAsItIs) {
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
        {"Windows-1252 text", "M\xdcLLER \x80 \x92\x9b", "M\xdcLLER \x80 \x92\x9b"},
        {"UTF-8 text", "M\xc3\x9cLLER\xc2\xa0", "M\xc3\x9cLLER\xc2\xa0"},
        {"0xC2 at the end", "\xc2", "\xc2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logColumnText(c.bytes), c.shown) << c.name;
}

} // namespace
} // namespace quillory::cli
