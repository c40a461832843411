/*
 * Turns the bytes of one field in a record buffer into values, according to the FieldDef's type.
 * Each per-type reader returns an empty optional, an empty view or a null Value when the bytes
 * hold that type's null mark. That lets isNull call the same reader without building a Value,
 * while value() dispatches on the type and wraps the reader's result. Memo, Binary and Image
 * fields hold only an eight-byte pointer: value() reads their contents through the MemoFile, but
 * isNull looks only at the pointer. For character, logical, numeric, integer, floating-point,
 * money and memo fields, the null marks read here are the ones encodeNull writes.
 */
#include "platform/ads/FieldDecoder.h"

#include "core/Endian.h"
#include "core/Error.h"
#include "core/Trim.h"
#include "platform/ads/AdtCalendar.h"
#include "platform/ads/MemoFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace quillory::ads::decode {
namespace {

// Each null mark is the lowest value of its width, and the encoder's range checks keep that value
// out of stored data.
constexpr std::int32_t kNullInteger = std::numeric_limits<std::int32_t>::min();
constexpr std::int16_t kNullShort = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kNullMoney = std::numeric_limits<std::int64_t>::min();

// Character fields are padded with blanks, and null ones are zeros: eight bytes are looked at
// at a time, as these loops run over every field a message reads.
std::uint64_t eightBytes(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr std::uint64_t eightBlanks = 0x2020202020202020;

// Compares eight bytes per step, then the remaining 0 to 7 bytes one at a time; an n of 0 counts
// as all zero.
bool allZero(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (eightBytes(p + i) != 0)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] != 0)
            return false;
    }
    return true;
}

// Writes one code point as 1 to 4 UTF-8 bytes; for example U+00E9 becomes C3 A9. Surrogates never
// reach it, because unicodeChars replaces unpaired ones and combines the pairs first.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A pointer with block 0 is null without touching the memo file; any other pointer requires one.
// Binary and Image contents are read the same way as Memo but come back with kind Bytes instead of
// Text.
Value memoValue(const FieldDef& field, const char* p, const MemoFile* memo) {
    const auto pointer = memoPointer(p);
    if (!pointer)
        return Value::null();
    if (memo == nullptr)
        throw Error("field \"" + field.name + "\" has no memo file to read from.");
    Value value = Value::ofText(memo->read(pointer->block, pointer->length));
    if (field.type != FieldType::Memo)
        value.kind = Value::Kind::Bytes;
    return value;
}

// Keeps the kind the caller chose, so Date, Time and Timestamp values all carry a full
// LocalDateTime.
Value dateTimeValue(Value::Kind kind, const std::optional<LocalDateTime>& t) {
    if (!t)
        return Value::null();
    Value value;
    value.kind = kind;
    value.dateTime = *t;
    return value;
}

} // namespace

// Each case asks the same reader that value() uses, so a field is null here exactly when value()
// would return null for it; memo contents are not read, only the pointer.
bool isNull(const FieldDef& field, const char* p) {
    switch (field.type) {
    case FieldType::Character:
    case FieldType::CiCharacter:
    case FieldType::NCharacter:
        return allZero(p, field.length);
    // Any first byte outside the accepted letters and digits counts as null, including the blank
    // that encodeNull writes.
    case FieldType::Logical:
        return !logical(p);
    case FieldType::Numeric:
        return numeric(field, p).isNull();
    case FieldType::Date:
        return !date(p);
    case FieldType::Time:
        return !time(p);
    case FieldType::Timestamp:
    case FieldType::ModTime:
        return !timestamp(p);
    case FieldType::Integer:
    case FieldType::ShortInteger:
    case FieldType::AutoIncrement:
    case FieldType::RowVersion:
        return !integer(field, p);
    case FieldType::Double:
    case FieldType::CurrencyDouble:
    case FieldType::Money:
        return !real(field, p);
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::Image:
        return !memoPointer(p);
    }
    // Reached only for a type value outside the cases above.
    return true;
}

// Returns an empty view for any other type, including NCharacter, which unicodeChars handles.
// Trailing blanks go eight at a time, then the rest through trimmedRight: for a 20-byte field
// holding "ABC" and 17 blanks, the word loop stops at 4 and trimming leaves 3. Leading blanks are
// kept.
std::string_view chars(const FieldDef& field, const char* p) {
    if (field.type != FieldType::Character && field.type != FieldType::CiCharacter)
        return {};
    std::size_t length = field.length;
    while (length >= 8 && eightBytes(p + length - 8) == eightBlanks)
        length -= 8;
    length = trimmedRight(std::string_view(p, length), kSpace).size();
    // A field of zeros, the null mark, also yields an empty view.
    if (allZero(p, length))
        return {};
    return {p, length};
}

// Integer and ShortInteger are read as signed values and then widened, so -1 stays -1. RowVersion
// is reinterpreted as a signed 64-bit value and has no null mark.
std::optional<std::int64_t> integer(const FieldDef& field, const char* p) {
    switch (field.type) {
    case FieldType::Integer: {
        const auto v = std::int32_t(readLe32(p));
        return v == kNullInteger ? std::nullopt : std::optional<std::int64_t>(v);
    }
    case FieldType::ShortInteger: {
        const auto v = std::int16_t(readLe16(p));
        return v == kNullShort ? std::nullopt : std::optional<std::int64_t>(v);
    }
    case FieldType::AutoIncrement:
        return readLe32(p); // unsigned, never null
    case FieldType::RowVersion:
        return std::int64_t(readLe64(p));
    default:
        return std::nullopt;
    }
}

// Money is a fixed-point count of ten-thousandths, so a stored 123450 comes back as 12.345.
std::optional<double> real(const FieldDef& field, const char* p) {
    if (field.type == FieldType::Money) {
        const auto v = std::int64_t(readLe64(p));
        return v == kNullMoney ? std::nullopt : std::optional<double>(double(v) / 10000.0);
    }
    if (field.type != FieldType::Double && field.type != FieldType::CurrencyDouble)
        return std::nullopt;
    // A NaN is no number a user entered; the writer stores it for null, and SQL reads it as NULL.
    const double v = readLeDouble(p);
    return std::isnan(v) ? std::nullopt : std::optional<double>(v);
}

// Only the first byte is read, and both letter cases are accepted.
std::optional<bool> logical(const char* p) {
    switch (*p) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
    case '1':
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
    case '0':
        return false;
    default:
        return std::nullopt;
    }
}

// Whether a day number is null is left to dateFromJulianDay.
std::optional<LocalDateTime> date(const char* p) {
    return dateFromJulianDay(std::int32_t(readLe32(p)));
}

// The stored value is milliseconds since midnight, applied to a default LocalDateTime.
std::optional<LocalDateTime> time(const char* p) {
    return withTimeOfDay(LocalDateTime{}, std::int32_t(readLe32(p)));
}

// The first four bytes hold the day and the next four hold the milliseconds. An invalid day makes
// the whole timestamp null, whatever the time says.
std::optional<LocalDateTime> timestamp(const char* p) {
    const auto day = dateFromJulianDay(std::int32_t(readLe32(p)));
    if (!day)
        return std::nullopt;
    return withTimeOfDay(*day, std::int32_t(readLe32(p + 4)));
}

// The field is ASCII text. Blanks around it and one leading plus sign are dropped; anything other
// than digits, dots and minus signs makes it null, as does an empty or all-blank field. With no
// decimals an integer parse is tried first, and if it does not consume the whole text (as with
// "12.5" or a value beyond 64 bits) the text is parsed as a double instead. So "  +42" gives
// Integer 42, "-3.50" gives Real -3.5, and "1-2" gives null because both parses stop at the second
// minus.
Value numeric(const FieldDef& field, const char* p) {
    std::string_view text = trimmed(std::string_view(p, field.length), kSpace);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789.-") != std::string_view::npos)
        return Value::null();
    const char* end = text.data() + text.size();
    if (field.decimals == 0) {
        std::int64_t v = 0;
        const auto result = std::from_chars(text.data(), end, v);
        if (result.ec == std::errc() && result.ptr == end)
            return Value::ofInteger(v);
    }
    double v = 0;
    const auto result = std::from_chars(text.data(), end, v);
    if (result.ec != std::errc() || result.ptr != end)
        return Value::null();
    return Value::ofReal(v);
}

// Reads UTF-16LE code units and returns UTF-8. Trailing units that are blank or zero are dropped
// first, so an all-zero field yields an empty string.
std::string unicodeChars(const FieldDef& field, const char* p) {
    std::size_t units = field.length / 2;
    while (units > 0 &&
           (readLe16(p + 2 * (units - 1)) == ' ' || readLe16(p + 2 * (units - 1)) == 0))
        --units;
    std::string out;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = readLe16(p + 2 * i);
        // A high surrogate followed by a low one is combined and the low unit is skipped: D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            const std::uint32_t low = readLe16(p + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // an unpaired surrogate
        appendUtf8(out, c);
    }
    return out;
}

// Four bytes of block number come first, then four of length, both little-endian. Block 0 means
// null; it would start at offset 0, where MemoFile reads its header.
std::optional<MemoPointer> memoPointer(const char* p) {
    const MemoPointer pointer{readLe32(p), readLe32(p + 4)};
    if (pointer.block == 0)
        return std::nullopt;
    return pointer;
}

// For memo types this throws when a pointer is set but memo is null, and it passes on any error
// from MemoFile::read.
Value value(const FieldDef& field, const char* p, const MemoFile* memo) {
    switch (field.type) {
    case FieldType::Character:
    case FieldType::CiCharacter:
        return isNull(field, p) ? Value::null() : Value::ofText(std::string(chars(field, p)));
    case FieldType::NCharacter:
        return isNull(field, p) ? Value::null() : Value::ofText(unicodeChars(field, p));
    case FieldType::Logical: {
        const auto v = logical(p);
        return v ? Value::ofLogical(*v) : Value::null();
    }
    case FieldType::Numeric:
        return numeric(field, p);
    case FieldType::Date:
        return dateTimeValue(Value::Kind::Date, date(p));
    case FieldType::Time:
        return dateTimeValue(Value::Kind::Time, time(p));
    case FieldType::Timestamp:
    case FieldType::ModTime:
        return dateTimeValue(Value::Kind::Timestamp, timestamp(p));
    case FieldType::Integer:
    case FieldType::ShortInteger:
    case FieldType::AutoIncrement:
    case FieldType::RowVersion: {
        const auto v = integer(field, p);
        return v ? Value::ofInteger(*v) : Value::null();
    }
    case FieldType::Double:
    case FieldType::CurrencyDouble:
    case FieldType::Money: {
        const auto v = real(field, p);
        return v ? Value::ofReal(*v) : Value::null();
    }
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::Image:
        return memoValue(field, p, memo);
    }
    return Value::null();
}

} // namespace quillory::ads::decode
