/*
 * Checks the byte-level helpers behind three headers: ASCII case folding and comparison, trimming
 * of named blank characters, and little- and big-endian reads and writes of fixed-width integers
 * and doubles. Each test walks a table of cases, so a new edge case is one more row. The case
 * tests require that only A–Z and a–z change, so bytes above 0x7F and NULs inside a string_view
 * pass through untouched. The endian tests write into padded buffers at unaligned offsets and
 * check that no neighbouring byte is touched.
 */
#include "core/AsciiCase.h"
#include "core/Endian.h"
#include "core/Trim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace quillory {
namespace {

using namespace std::string_view_literals;

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
    struct Case {
        std::string_view text, lower, upper;
    };
    // Rows with an embedded NUL need the sv literal; a plain literal would stop at the \0 and
    // build a shorter view.
    const Case cases[] = {
        {"", "", ""},
        {"MwPat.ADT", "mwpat.adt", "MWPAT.ADT"},
        {"@[`{", "@[`{", "@[`{"}, // the neighbours of A-Z and a-z
        {"0-9 _\t", "0-9 _\t", "0-9 _\t"},
        // Windows-1252 letters (0xDC "Ü", 0xFC "ü", 0xC0 "À", 0xE0 "à") are bytes, never folded.
        {"\xDC\xFC\xC0\xE0\xFF", "\xDC\xFC\xC0\xE0\xFF", "\xDC\xFC\xC0\xE0\xFF"},
        {"M\xDCller", "m\xDCller", "M\xDCLLER"},
        {"a\0B"sv, "a\0b"sv, "A\0B"sv},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ascii::lowered(c.text), c.lower);
        EXPECT_EQ(ascii::uppered(c.text), c.upper);
    }
    // The counter is an int rather than a char, because incrementing a char past its maximum could
    // never end the loop; the min-to-max range covers signed and unsigned char alike.
    for (int i = std::numeric_limits<char>::min(); i <= std::numeric_limits<char>::max(); ++i) {
        const char c = static_cast<char>(i);
        EXPECT_EQ(ascii::isUpper(c), c >= 'A' && c <= 'Z') << i;
        // An upper-case letter is lowered by adding the 32 between 'A' and 'a' ('M' 77 becomes 'm'
        // 109), and upper-casing that result must give the original back.
        if (c >= 'A' && c <= 'Z') {
            EXPECT_EQ(ascii::toLower(c), c + ('a' - 'A')) << i;
            EXPECT_EQ(ascii::toUpper(ascii::toLower(c)), c) << i;
        } else if (c < 'a' || c > 'z') {
            // Lower-case letters skip this branch; every value that is not a letter must come back
            // unchanged from both functions.
            EXPECT_EQ(ascii::toLower(c), c) << i;
            EXPECT_EQ(ascii::toUpper(c), c) << i;
        }
    }
}

TEST(AsciiCase, EqualsIgnoringCase) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    // '@' and '`', like '[' and '{', differ only in the 0x20 bit, as upper and lower letters do,
    // so a comparison that merely masks that bit would wrongly call them equal.
    const Case cases[] = {
        {"", "", true},
        {"", "a", false},
        {"Medisoft", "MEDISOFT", true},
        {"ttyUSB0", "TTYusb0", true},
        {"mwpat", "mwpat.adt", false}, // a prefix is not enough
        {"\xDC", "\xFC", false},       // Ü and ü differ: bytes above 0x7F are not letters here
        {"@", "`", false},             // 0x40 and 0x60 differ only in the case bit
        {"[", "{", false},
    };
    // Each pair is tried in both orders, so the result must not depend on which argument is which.
    for (const Case& c : cases) {
        EXPECT_EQ(ascii::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(ascii::equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(Trim, RemovesOnlyTheNamedBlanks) {
    struct Case {
        std::string_view text, blanks, both, right;
    };
    // The blank set is passed per call: " \t x" with kSpace stops at the tab and gives "\t x", and
    // "AB\0 " with kSpace keeps the NUL, because only the named characters are removed.
    const Case cases[] = {
        {"", kSpace, "", ""},
        {"   ", kSpace, "", ""},
        {" \t \t", kSpaceAndTab, "", ""},
        {" \t x", kSpace, "\t x", " \t x"},
        {" a b ", kSpace, "a b", " a b"},
        {"\tkey = value\t ", kSpaceAndTab, "key = value", "\tkey = value"},
        {"x\n", kSpaceAndTab, "x\n", "x\n"}, // line breaks are not blanks
        {"   42\0\0"sv, kSpaceAndNul, "42", "   42"},
        {"\0 \0"sv, kSpaceAndNul, "", ""},
        {"AB\0 "sv, kSpace, "AB\0"sv, "AB\0"sv},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimmed(c.text, c.blanks), c.both) << '"' << c.text << '"';
        // trimmedRight leaves leading blanks in place, so "   42\0\0" becomes "   42" here but
        // "42" from trimmed.
        EXPECT_EQ(trimmedRight(c.text, c.blanks), c.right) << '"' << c.text << '"';
    }
}

// The length of each row's byte string picks the width under test (2, 4 or 8 bytes), and its
// reverse is the expected big-endian form.
TEST(Endian, RoundTripsAtOddOffsets) {
    struct Case {
        std::uint64_t value;
        std::string_view littleEndian; // the bytes, least significant first
    };
    const Case cases[] = {
        {0x0000, "\x00\x00"sv},
        {0x1234, "\x34\x12"},
        {0xFF80, "\x80\xFF"},
        {0x00000001, "\x01\x00\x00\x00"sv},
        {0x80000000, "\x00\x00\x00\x80"sv},
        {0xDEADBEEF, "\xEF\xBE\xAD\xDE"},
        {0x8000000000000000, "\x00\x00\x00\x00\x00\x00\x00\x80"sv},
        {0xFEDCBA9876543210, "\x10\x32\x54\x76\x98\xBA\xDC\xFE"},
    };
    for (const Case& c : cases) {
        const std::size_t n = c.littleEndian.size();
        const std::string bigEndian(c.littleEndian.rbegin(), c.littleEndian.rend());
        for (const std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
            SCOPED_TRACE("size " + std::to_string(n) + " at " + std::to_string(at));
            // The buffer is filled with 0x55 so that a stray write shows; a size of at+9 leaves at
            // least one filler byte after even an 8-byte number.
            std::string le(at + 9, '\x55');
            std::string be = le;
            char* pl = le.data() + at;
            char* pb = be.data() + at;
            if (n == 2) {
                writeLe16(pl, static_cast<std::uint16_t>(c.value));
                writeBe16(pb, static_cast<std::uint16_t>(c.value));
                EXPECT_EQ(readLe16(pl), c.value);
                EXPECT_EQ(readBe16(pb), c.value);
            } else if (n == 4) {
                writeLe32(pl, static_cast<std::uint32_t>(c.value));
                writeBe32(pb, static_cast<std::uint32_t>(c.value));
                EXPECT_EQ(readLe32(pl), c.value);
                EXPECT_EQ(readBe32(pb), c.value);
            } else { // no file field is a big-endian 64-bit number
                writeLe64(pl, c.value);
                EXPECT_EQ(readLe64(pl), c.value);
            }
            // The bytes around the number stay as they were.
            const std::string around(le.size() - n, '\x55');
            // The bytes before and after the number, joined, must all still be filler: at offset 3
            // with n 2 that is 10 of the 12 bytes.
            EXPECT_EQ(le.substr(at, n), c.littleEndian);
            EXPECT_EQ(le.substr(0, at) + le.substr(at + n), around);
            // The big-endian buffer is checked only for 2 and 4 bytes, since the 64-bit case
            // writes nothing into it.
            if (n < 8) {
                EXPECT_EQ(be.substr(at, n), bigEndian);
                EXPECT_EQ(be.substr(0, at) + be.substr(at + n), around);
            }
        }
    }
}

// Values are compared as bit patterns, so 0.0 and -0.0, which == treats as equal, must each keep
// their own sign bit.
TEST(Endian, DoublesAreTheirLittleEndianBits) {
    const double values[] = {0.0, -0.0, 1.5, -1234.0625, std::numeric_limits<double>::max()};
    for (const double value : values) {
        // Writing at bytes + 1 puts the double at an odd address.
        char bytes[9] = {};
        writeLeDouble(bytes + 1, value);
        EXPECT_EQ(readLe64(bytes + 1), std::bit_cast<std::uint64_t>(value));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(readLeDouble(bytes + 1)),
                  std::bit_cast<std::uint64_t>(value));
    }
    // A fixed expected pattern ties the encoding to the standard layout of 1.0, which the round
    // trip alone would not, since any matching read/write pair would pass it.
    char one[8];
    writeLeDouble(one, 1.0);
    EXPECT_EQ(std::string_view(one, 8), "\x00\x00\x00\x00\x00\x00\xF0\x3F"sv);
}

} // namespace
} // namespace quillory
