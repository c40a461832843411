/*
 * Tests formatInsuranceLine, which lays an InsuranceCarrier out as one line of insuranceLineWidth
 * characters in fixed columns. The Column table pairs each field's member pointer with its 1-based
 * span. A single loop can therefore set one field, read its span back, and blank that span to
 * check that no other column changed. Text columns are padded with blanks or cut to width, and the
 * zip is cut or padded to five. Phone and fax keep their digits, zero-filled on the left to ten,
 * or turn blank when they have none. The extension keeps its digits left-aligned in five.
 */
#include "export/InsuranceLine.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

struct Column {
    std::string InsuranceCarrier::*field;
    std::size_t first, width; // positions counted from 1
};
// The spans tile the line without gaps: each first is the previous first plus its width, ending at
// 178 + 10 − 1 = 187.
constexpr Column code{&InsuranceCarrier::code, 1, 15}, name{&InsuranceCarrier::name, 16, 40},
    street1{&InsuranceCarrier::street1, 56, 40}, street2{&InsuranceCarrier::street2, 96, 40},
    city{&InsuranceCarrier::city, 136, 20}, state{&InsuranceCarrier::state, 156, 2},
    zip{&InsuranceCarrier::zip, 158, 5}, phone{&InsuranceCarrier::phone, 163, 10},
    extension{&InsuranceCarrier::extension, 173, 5}, fax{&InsuranceCarrier::fax, 178, 10};

TEST(InsuranceLine, EachFieldFillsItsColumnByItsRule) {
    struct Case {
        Column column;
        std::string value, expected;
    };
    const std::string name45 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi";
    const Case cases[] = {
        {code, "BC01X", "BC01X          "},
        {code, "", std::string(15, ' ')},
        {name, name45, name45.substr(0, 40)},
        {street1, " 12 ELM ST", " 12 ELM ST" + std::string(30, ' ')}, // leading blanks stay
        {city, "SAN FRANCISCO BAY AREA", "SAN FRANCISCO BAY AR"},
        {state, "O", "O "},
        {zip, "12345-6789", "12345"},
        {zip, "452", "452  "},
        {phone, "(555) 123-4567", "5551234567"},
        {phone, "123-4567", "0001234567"},
        {phone, "123", "0000000123"},
        {phone, "1-555-123-4567", "1555123456"}, // eleven digits keep the first ten
        {phone, "none", std::string(10, ' ')},
        {extension, "x 42", "42   "},
        {extension, "1234567", "12345"},
        {fax, "", std::string(10, ' ')},
        {fax, "555.0199", "0005550199"},
        {name, "M\xDCLLER & S\xD6HNE", "M\xDCLLER & S\xD6HNE" + std::string(26, ' ')}, // bytes kept
    };
    for (const Case& c : cases) {
        InsuranceCarrier carrier;
        // Through the member pointer, only the field under test is set on a default carrier.
        carrier.*c.column.field = c.value;
        const std::string line = formatInsuranceLine(carrier);
        ASSERT_EQ(line.size(), insuranceLineWidth) << c.value;
        EXPECT_EQ(line.substr(c.column.first - 1, c.column.width), c.expected) << c.value;
        // Every other column stays blank.
        std::string rest = line;
        // The checked span is overwritten with blanks, so whatever remains must be blank
        // everywhere.
        rest.replace(c.column.first - 1, c.column.width, c.column.width, ' ');
        EXPECT_EQ(rest, std::string(insuranceLineWidth, ' ')) << c.value;
    }
}

TEST(InsuranceLine, AWholeCarrierInColumnOrder) {
    // The braced values follow the struct's member order; the expected line shows each column
    // padded, the zip cut to five and the extension "12" left-aligned.
    const InsuranceCarrier carrier{"BC01", "BLUE CROSS", "PO BOX 99",      "SUITE 5", "COLUMBUS",
                                   "OH",   "43215-0099", "(614) 555-0111", "12",      "555-0112"};
    const std::string expected = std::string("BC01           ") + "BLUE CROSS" +
                                 std::string(30, ' ') + "PO BOX 99" + std::string(31, ' ') +
                                 "SUITE 5" + std::string(33, ' ') + "COLUMBUS            " + "OH" +
                                 "43215" + "6145550111" + "12   " + "0005550112";
    EXPECT_EQ(formatInsuranceLine(carrier), expected);
}

} // namespace
} // namespace quillory
