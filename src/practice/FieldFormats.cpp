/*
 * Writes numbers, dates, zips and phones as digit strings for the message. For zips and phones, it
 * counts the digits first and picks the layout by that count.
 */
#include "practice/FieldFormats.h"

namespace quillory::formats {

namespace {

// Digits beyond what any rule uses only matter for their count.
struct Digits {
    // Holds the first 16 digits, but count keeps rising past that. So "(937) 555-0142" gives count
    // 10, and a value with more than 16 digits matches no layout.
    char text[16];
    std::size_t count = 0;

    explicit Digits(std::string_view source) {
        for (char c : source) {
            if (c < '0' || c > '9')
                continue;
            if (count < sizeof text)
                text[count] = c;
            ++count;
        }
    }
    std::string_view first(std::size_t n) const { return {text, n}; }
    std::string_view range(std::size_t from, std::size_t n) const { return {text + from, n}; }
};

// Writes only the last two digits: 123 writes "23".
void appendTwoDigits(std::string& out, int value) {
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

} // namespace

void appendZeroPadded(std::string& out, int value, int width) {
    // The value is widened before negating, so INT_MIN does not overflow. Example: -5 at width 3
    // writes "-05".
    long long magnitude = value;
    if (magnitude < 0) {
        out.push_back('-'); // printf counts the sign in the width
        magnitude = -magnitude;
        --width;
    }
    char digits[20];
    int n = 0;
    // do-while, so that 0 still writes one digit.
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (width > n)
        out.append(std::size_t(width - n), '0');
    while (n > 0)
        out.push_back(digits[--n]);
}

void appendDate(std::string& out, const std::optional<LocalDateTime>& date) {
    if (!date)
        return;
    // Taking the year modulo 10000 keeps the field at four characters.
    appendZeroPadded(out, date->year % 10000, 4);
    appendTwoDigits(out, date->month);
    appendTwoDigits(out, date->day);
}

void appendDigits(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c >= '0' && c <= '9')
            out.push_back(c);
    }
}

void appendZip(std::string& out, std::string_view zipCode) {
    const Digits digits(zipCode);
    if (digits.count == 9) {
        out.append(digits.first(5));
        out.push_back('-');
        out.append(digits.range(5, 4));
    } else if (digits.count == 5) {
        out.append(digits.first(5));
    }
}

void appendPhone(std::string& out, std::string_view phone) {
    const Digits digits(phone);
    if (digits.count == 10) {
        out.append(digits.first(3));
        out.push_back('^');
        out.append(digits.range(3, 7));
    } else if (digits.count == 7) {
        out.push_back('^');
        out.append(digits.first(7));
    } else {
        out.push_back('^');
    }
}

void appendCarrierPhone(std::string& out, std::string_view phone) {
    appendPhone(out, phone);
    out.push_back('^');
}

} // namespace quillory::formats
