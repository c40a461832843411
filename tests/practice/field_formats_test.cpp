/*
 * Table-driven tests of the formatters that append field values to a message under construction,
 * plus the HL7 escaping of stored text. Each case starts its output with "x" and expects it kept,
 * so each formatter must append rather than overwrite. Malformed input gives an empty or
 * component-only result rather than a partial value.
 */
#include "practice/FieldFormats.h"
#include "practice/Hl7Escape.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace quillory::formats {
namespace {

struct Case {
    const char* rule;
    std::function<void(std::string&, std::string_view)> apply;
    std::string input;
    std::string expected;
};

TEST(FieldFormats, DigitZipAndPhoneRules) {
    // A zip is kept as five digits or as five plus four with a hyphen; nine bare digits get the
    // hyphen added; any other form gives nothing. A phone of ten digits splits as area^number and
    // seven digits give ^number; anything else, eleven digits included, gives a lone "^". The
    // carrier form adds one more trailing "^".
    const std::vector<Case> cases{
        {"digits", appendDigits, "111-22-3333", "111223333"},
        {"digits", appendDigits, "N/A", ""},
        {"zip", appendZip, "45402", "45402"},
        {"zip", appendZip, "45402-1234", "45402-1234"},
        {"zip", appendZip, "454021234", "45402-1234"},
        {"zip", appendZip, "4540", ""},
        {"zip", appendZip, "45402-12", ""},
        {"zip", appendZip, "", ""},
        {"zip", appendZip, "1234567890123456789", ""},
        {"phone", appendPhone, "(937)555-0142", "937^5550142"},
        {"phone", appendPhone, "555-0100", "^5550100"},
        {"phone", appendPhone, "55501", "^"},
        {"phone", appendPhone, "", "^"},
        {"phone", appendPhone, "N/A", "^"},
        {"phone", appendPhone, "1-937-555-0142", "^"},
        {"carrier phone", appendCarrierPhone, "800-555-0111", "800^5550111^"},
        {"carrier phone", appendCarrierPhone, "555-0111", "^5550111^"},
        {"carrier phone", appendCarrierPhone, "", "^^"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        c.apply(out, c.input);
        EXPECT_EQ(out, "x" + c.expected) << c.rule << " of \"" << c.input << "\"";
    }
}

// Three appends into one string: a missing date adds nothing, and year 812 pads to 0812, giving
// 19800215 then 08120102.
TEST(FieldFormats, DatesAreEightDigitsOrNothing) {
    std::string out;
    appendDate(out, LocalDateTime{1980, 2, 15});
    appendDate(out, std::nullopt);
    appendDate(out, LocalDateTime{812, 1, 2});
    EXPECT_EQ(out, "1980021508120102");
}

// The time stamps and dates of a message were written with printf; the digits must stay its own.
TEST(FieldFormats, ZeroPaddedAsPrintfWritesIt) {
    struct Padded {
        int value, width;
        const char* expected;
    };
    // Like printf's %0*d: the sign comes first and counts toward the width, so -5 in 4 is "-005".
    // A value wider than its width is never cut.
    for (const Padded& c : std::vector<Padded>{{0, 4, "0000"},
                                               {812, 4, "0812"},
                                               {2011, 4, "2011"},
                                               {12345, 4, "12345"},
                                               {7, 2, "07"},
                                               {59, 2, "59"},
                                               {5, 3, "005"},
                                               {-5, 4, "-005"},
                                               {-12345, 2, "-12345"}}) {
        std::string out = "x";
        appendZeroPadded(out, c.value, c.width);
        EXPECT_EQ(out, std::string("x") + c.expected) << c.value << " in " << c.width;
    }
}

TEST(Hl7Escape, EscapesDelimitersBackslashFirstAndLineBreaks) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"12 ELM ST", "12 ELM ST"},
        {"A|B", "A\\F\\B"},
        {"A^B&C~D", "A\\S\\B\\T\\C\\R\\D"},
        {"\\F\\", "\\E\\F\\E\\"},
        {"a\rb\nc", "a\\X0D\\b\\X0A\\c"},
        {std::string("\xC9t\0\xFF", 4), std::string("\xC9t\0\xFF", 4)},
        {"", ""},
    };
    for (const auto& [stored, expected] : cases) {
        std::string out;
        appendHl7Escaped(out, stored);
        EXPECT_EQ(out, expected) << stored;
    }
}

} // namespace
} // namespace quillory::formats
