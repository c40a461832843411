/*
 * Builds one fixed-width line of Insurance.dat. Each helper appends one column, cut and then
 * blank-padded to its width, and the ten widths add up to 187, which is insuranceLineWidth.
 */
#include "export/InsuranceLine.h"

#include <string_view>

namespace quillory {

namespace {

void appendText(std::string& line, std::string_view text, std::size_t width) {
    // The cut comes first, so width - text.size() can never go negative.
    text = text.substr(0, width);
    line.append(text);
    line.append(width - text.size(), ' ');
}

std::string digitsOf(std::string_view text) {
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    return digits;
}

void appendDigits(std::string& line, std::string_view text, std::size_t width) {
    appendText(line, digitsOf(text), width);
}

// Phone and Fax always take all ten digits of their column when they have any digit at all.
void appendZeroFilledDigits(std::string& line, std::string_view text, std::size_t width) {
    std::string digits = digitsOf(text);
    // "555-1234" keeps the digits "5551234" and becomes "0005551234". Beyond ten digits, only the
    // first ten are kept by the cut in appendText.
    if (!digits.empty() && digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    appendText(line, digits, width);
}

} // namespace

std::string formatInsuranceLine(const InsuranceCarrier& c) {
    std::string line;
    line.reserve(insuranceLineWidth);
    appendText(line, c.code, 15);
    appendText(line, c.name, 40);
    appendText(line, c.street1, 40);
    appendText(line, c.street2, 40);
    appendText(line, c.city, 20);
    appendText(line, c.state, 2);
    appendDigits(line, c.zip, 5);
    appendZeroFilledDigits(line, c.phone, 10);
    appendDigits(line, c.extension, 5);
    appendZeroFilledDigits(line, c.fax, 10);
    return line;
}

} // namespace quillory
