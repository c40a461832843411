/*
 * Builds, reads and writes the headers of dBASE IV and Visual FoxPro tables whose fields are only
 * character or memo. makeLayout checks a field list for a new table, and parseHeader reads an
 * existing header. Both go through checkUniqueNames and computeOffsets, so either way a layout
 * carries its offsets and record length. buildHeader turns a layout back into header bytes, and
 * the remaining helpers convert single values and memo block pointers between stored and plain
 * form.
 */
#include "platform/dbase/DbfLayout.h"

#include "core/AsciiCase.h"
#include "core/Endian.h"
#include "core/Error.h"
#include "core/Trim.h"
#include "platform/time/SystemClock.h"

#include <algorithm>
#include <cstdio>

namespace quillory::dbase {

namespace {

constexpr std::size_t kDescriptorSize = 32;
constexpr char kDescriptorEnd = 0x0D;
constexpr std::size_t kFoxProBacklink = 263; // path of a database container; zeros when none
constexpr int kMaxCharacterWidth = 254;

constexpr std::uint8_t kDBase4NoMemo = 0x03;
constexpr std::uint8_t kDBase4Memo = 0x8B;
constexpr std::uint8_t kDBase3Memo = 0x83;
constexpr std::uint8_t kFoxProFlagMemo = 0x02;
constexpr std::uint8_t kCodePage1252 = 0x03;

[[noreturn]] void fail(const std::string& name, const std::string& text) {
    throw Error(name + ": " + text);
}

int memoWidth(Format format) {
    return format == Format::DBase4 ? 10 : 4;
}

void checkUniqueNames(const std::vector<Field>& fields, const std::string& name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (ascii::equalsIgnoringCase(fields[i].name, fields[j].name))
                fail(name, "field " + fields[i].name + " appears twice");
}

// Offsets and record length; false when the record would exceed the format's 65,535 bytes.
bool computeOffsets(DbfLayout& layout) {
    // Offsets start at 1 because each record begins with one byte before its fields, the deletion
    // mark in the dBASE format; widths 10 and 4 give offsets 1 and 11 and a record length of 15.
    int offset = 1;
    layout.offsets.clear();
    for (const Field& field : layout.fields) {
        layout.offsets.push_back(offset);
        offset += field.width;
    }
    // The record length is stored in 16 bits, so a total above 65,535 is refused rather than
    // truncated.
    if (offset > 0xFFFF)
        return false;
    layout.recordLength = static_cast<std::uint16_t>(offset);
    return true;
}

// The prefix, 32 bytes per field, one end-mark byte and, for Visual FoxPro, the 263-byte backlink
// area; two Visual FoxPro fields give kHeaderPrefix + 64 + 1 + 263.
std::size_t headerLengthFor(Format format, std::size_t fieldCount) {
    return kHeaderPrefix + kDescriptorSize * fieldCount + 1 +
           (format == Format::VisualFoxPro ? kFoxProBacklink : 0);
}

Format formatOfVersion(std::uint8_t version, const std::string& name) {
    switch (version) {
    case kDBase4NoMemo:
    case kDBase4Memo:
        return Format::DBase4;
    case 0x30:
    case 0x31:
    case 0x32:
        return Format::VisualFoxPro;
    case kDBase3Memo:
        fail(name, "dBASE III tables with memo fields are not supported");
    default:
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", version);
        fail(name, std::string("not a dBASE IV or Visual FoxPro table (version byte ") + hex + ")");
    }
}

Field parseDescriptor(std::string_view d, Format format, const std::string& name) {
    Field field;
    // The name fills at most the first 11 bytes and ends at the first NUL; with no NUL, all 11
    // bytes are taken.
    std::string_view rawName = d.substr(0, 11);
    field.name = std::string(rawName.substr(0, rawName.find('\0')));
    if (field.name.empty())
        fail(name, "a field has no name");
    const char type = d[11];
    field.width = static_cast<unsigned char>(d[16]);
    if (type == 'C') {
        if (field.width == 0)
            fail(name, "field " + field.name + " has width 0");
    } else if (type == 'M') {
        field.type = FieldType::Memo;
        // Memo pointers are 10 decimal characters in dBASE IV and 4 binary bytes in Visual FoxPro,
        // the forms encodeMemoPointer writes, so any other width is refused.
        if (field.width != memoWidth(format))
            fail(name, "memo field " + field.name + " has width " + std::to_string(field.width) +
                           " instead of " + std::to_string(memoWidth(format)));
    } else {
        fail(name, "field " + field.name + " has type '" + std::string(1, type) +
                       "', which this program does not handle");
    }
    return field;
}

} // namespace

bool DbfLayout::hasMemo() const {
    return std::any_of(fields.begin(), fields.end(),
                       [](const Field& f) { return f.type == FieldType::Memo; });
}

DbfLayout makeLayout(Format format, std::vector<Field> fields) {
    const std::string name = "new table";
    if (fields.empty())
        fail(name, "a table needs at least one field");
    for (Field& field : fields) {
        // A NUL would cut the name short when read back, and a name starting with 0x0D would read
        // as the end of the field list.
        if (field.name.empty() || field.name.size() > 10 ||
            field.name.find_first_of(std::string("\0\r", 2)) != std::string::npos)
            fail(name, "field name \"" + field.name + "\" is not 1 to 10 characters");
        if (field.type == FieldType::Memo)
            field.width = memoWidth(format);
        else if (field.width < 1 || field.width > kMaxCharacterWidth)
            fail(name, "field " + field.name + " must be 1 to 254 characters wide");
    }
    checkUniqueNames(fields, name);
    DbfLayout layout;
    layout.format = format;
    layout.fields = std::move(fields);
    const std::size_t headerLength = headerLengthFor(format, layout.fields.size());
    // The header length is also a 16-bit value, so too many fields fail here as well as too wide a
    // record.
    if (headerLength > 0xFFFF || !computeOffsets(layout))
        fail(name, "too many fields");
    layout.headerLength = static_cast<std::uint16_t>(headerLength);
    return layout;
}

std::uint16_t announcedHeaderLength(std::string_view prefix) {
    return readLe16(prefix.data() + 8);
}

std::uint16_t announcedRecordLength(std::string_view prefix) {
    return readLe16(prefix.data() + 10);
}

std::uint32_t announcedRecordCount(std::string_view prefix) {
    return readLe32(prefix.data() + 4);
}

DbfLayout parseHeader(std::string_view header, const std::string& name) {
    if (header.size() < kHeaderPrefix + 1)
        fail(name, "the header is too short");
    DbfLayout layout;
    const auto version = static_cast<std::uint8_t>(header[0]);
    layout.format = formatOfVersion(version, name);
    layout.headerLength = announcedHeaderLength(header);
    const std::uint16_t recordLength = announcedRecordLength(header);
    // Descriptors are read 32 bytes at a time until a slot whose first byte is the end mark;
    // running out of header first is an error.
    std::size_t at = kHeaderPrefix;
    while (true) {
        if (at >= header.size())
            fail(name, "the field list has no end mark inside the header");
        if (header[at] == kDescriptorEnd)
            break;
        if (at + kDescriptorSize > header.size())
            fail(name, "the field list runs past the header");
        layout.fields.push_back(
            parseDescriptor(header.substr(at, kDescriptorSize), layout.format, name));
        at += kDescriptorSize;
    }
    if (layout.fields.empty())
        fail(name, "the table has no fields");
    checkUniqueNames(layout.fields, name);
    // The record length is recomputed from the fields and must equal the announced one, which
    // checks the descriptor widths against the header.
    if (!computeOffsets(layout) || layout.recordLength != recordLength)
        fail(name, "the record length in the header (" + std::to_string(recordLength) +
                       ") does not match the fields (" + std::to_string(layout.recordLength) + ")");
    if (layout.hasMemo() && version == kDBase4NoMemo)
        fail(name, "the table has memo fields but its header announces no memo file");
    return layout;
}

std::string dateAndCount(std::uint32_t count) {
    const LocalDateTime today = platform::SystemClock().now();
    std::string bytes(7, '\0');
    // The year is stored in one byte as an offset from 1900, clamped to 0 to 255, followed by
    // month, day and the record count as 32-bit little-endian.
    bytes[0] = static_cast<char>(std::clamp(today.year - 1900, 0, 255));
    bytes[1] = static_cast<char>(today.month);
    bytes[2] = static_cast<char>(today.day);
    writeLe32(bytes.data() + 3, count);
    return bytes;
}

std::string buildHeader(const DbfLayout& layout, std::uint32_t count) {
    // The zero fill leaves every unused byte zero, including the rest of each 11-byte name slot,
    // so parseDescriptor always finds a NUL after a name of at most 10 characters.
    std::string header(layout.headerLength, '\0');
    const bool fox = layout.format == Format::VisualFoxPro;
    header[0] = static_cast<char>(fox ? 0x30 : (layout.hasMemo() ? kDBase4Memo : kDBase4NoMemo));
    header.replace(kDateAndCountOffset, 7, dateAndCount(count));
    writeLe16(header.data() + 8, layout.headerLength);
    writeLe16(header.data() + 10, layout.recordLength);
    if (fox && layout.hasMemo())
        header[28] = static_cast<char>(kFoxProFlagMemo);
    header[29] = static_cast<char>(kCodePage1252);
    std::size_t at = kHeaderPrefix;
    for (std::size_t i = 0; i < layout.fields.size(); ++i, at += kDescriptorSize) {
        const Field& field = layout.fields[i];
        header.replace(at, field.name.size(), field.name);
        header[at + 11] = field.type == FieldType::Memo ? 'M' : 'C';
        writeLe32(header.data() + at + 12, static_cast<std::uint32_t>(layout.offsets[i]));
        header[at + 16] = static_cast<char>(field.width);
    }
    header[at] = kDescriptorEnd;
    return header;
}

// The value is cut to width and padded with spaces: "AB" at width 4 is stored as "AB  ".
std::string encodeCharacter(std::string_view value, int width) {
    std::string stored(value.substr(0, static_cast<std::size_t>(width)));
    stored.resize(static_cast<std::size_t>(width), ' ');
    return stored;
}

std::string_view decodeCharacter(std::string_view stored) {
    return trimmedRight(stored, kSpaceAndNul);
}

// A lookup key is cut to the field's width and trimmed like a stored value, so it compares as the
// stored value would.
std::string_view normaliseKey(std::string_view key, int width) {
    return decodeCharacter(key.substr(0, static_cast<std::size_t>(width)));
}

std::string encodeMemoPointer(Format format, std::uint32_t block) {
    if (format == Format::VisualFoxPro) {
        std::string bytes(4, '\0');
        writeLe32(bytes.data(), block);
        return bytes;
    }
    // In dBASE IV, block 0 is ten blanks; any other block is right-aligned in ten characters,
    // which holds every 32-bit value, so 42 becomes eight blanks then "42".
    if (block == 0)
        return std::string(10, ' ');
    char text[16];
    std::snprintf(text, sizeof text, "%10u", static_cast<unsigned>(block));
    return text;
}

std::optional<std::uint32_t> decodeMemoPointer(Format format, std::string_view stored) {
    if (format == Format::VisualFoxPro)
        return stored.size() == 4 ? std::optional(readLe32(stored.data())) : std::nullopt;
    // Blanks and NULs are trimmed from both ends, and empty text reads as block 0; each digit is
    // checked against the 32-bit limit in 64 bits, so "4294967296" gives nothing rather than
    // wrapping.
    const std::string_view digits = trimmed(stored, kSpaceAndNul);
    if (digits.empty())
        return 0;
    std::uint64_t block = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        block = block * 10 + static_cast<unsigned>(c - '0');
        if (block > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(block);
}

} // namespace quillory::dbase
