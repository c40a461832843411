/*
 * Writes a new Advantage table file, and a memo file beside it when any field has a memo type, one
 * record at a time. The constructor lays out the fields, writes the header and creates or deletes
 * the memo file. append() encodes each value into one reused record buffer and hands it to a
 * buffered OutputFile, while memo contents go to the memo file through storeMemo(). finish()
 * writes the record count into the table header and the next free memo block into the memo header;
 * the destructor calls it when the caller has not, and append() throws once it has run.
 */
#include "platform/ads/AdtWriter.h"

#include "core/AsciiCase.h"
#include "core/Endian.h"
#include "core/Error.h"
#include "platform/File.h"
#include "platform/ads/FieldEncoder.h"
#include "platform/ads/MemoFile.h"
#include "platform/ads/TableLayout.h"

#include <cstring>
#include <limits>

namespace quillory::ads {
namespace {

// Buffered bytes go to the file once 1 MiB has gathered, so records reach the disk in large writes
// instead of one write each.
constexpr std::size_t kFlushBytes = 1 << 20;
// A memo's block number is its byte offset in the memo file divided by this size.
constexpr std::uint32_t kMemoBlockSize = 8;
constexpr std::uint32_t kMemoHeaderSize = 512; // the engine's own files start memos further in

// A file written through a buffer; failures throw naming the file.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) {
        try {
            file_ = platform::File(path, platform::File::Mode::CreateEmpty);
        } catch (const platform::FileError& e) {
            throw Error(path + " cannot be created: " + e.reason());
        }
    }

    // written_ counts flushed and buffered bytes alike, so it is the logical end of the file that
    // size() reports and flush() places the buffer against.
    void append(const char* data, std::size_t size) {
        buffer_.append(data, size);
        written_ += size;
        if (buffer_.size() >= kFlushBytes)
            flush();
    }
    std::uint64_t size() const { return written_; }

    // Flushing first puts every appended byte on disk before the patch, so a later flush cannot
    // land over it; finish() uses this to patch header fields once all records are in.
    void writeAt(std::uint64_t offset, const char* data, std::size_t size) {
        flush();
        write(offset, {data, size});
    }

    // Close errors are turned into Error here, since buffered writes may only fail when the file
    // is closed.
    void finish() {
        flush();
        try {
            file_.close();
        } catch (const platform::FileError& e) {
            throw Error(file_.path() + " cannot be written: " + e.reason());
        }
    }

    void close() { file_ = platform::File(); }

private:
    void flush() {
        // The buffer holds the last bytes appended: with 1,049,000 bytes appended in all and 500
        // still buffered, they are written at offset 1,048,500.
        write(written_ - buffer_.size(), buffer_);
        buffer_.clear();
    }

    void write(std::uint64_t offset, std::string_view bytes) {
        try {
            file_.write(offset, bytes);
        } catch (const platform::FileError& e) {
            throw Error(file_.path() + " cannot be written: " + e.reason());
        }
    }

    platform::File file_;
    std::string buffer_;
    std::uint64_t written_ = 0;
};

// Fields are placed back to back after the record prefix in the order given: memo, binary and
// image fields take 9 bytes, other fixed-size types their fixed size, and the rest the length
// asked for. A 10-byte character field followed by a 4-byte fixed field sits at prefix..prefix+9
// and prefix+10..prefix+13.
std::vector<FieldDef> layOut(const std::vector<FieldSpec>& specs, std::uint32_t& recordLength) {
    // The header stores the field count in 16 bits.
    if (specs.empty() || specs.size() > 0xFFFF)
        throw Error("A table needs between 1 and 65535 fields.");
    std::vector<FieldDef> fields;
    std::uint64_t offset = header::kRecordPrefix;
    for (const FieldSpec& wanted : specs) {
        // Names are copied into zero-filled descriptors, so one must leave room in the name area
        // and hold no NUL, which would cut it short when read back.
        if (wanted.name.empty() || wanted.name.size() >= header::kNameSize ||
            wanted.name.find('\0') != std::string::npos)
            throw Error("The field name \"" + wanted.name + "\" is empty or too long.");
        if (!isKnownFieldType(std::uint16_t(wanted.type)))
            throw Error("field \"" + wanted.name + "\" has an unknown type " +
                        std::to_string(int(wanted.type)));
        const std::uint16_t fixed = fixedFieldSize(wanted.type);
        const std::uint16_t length =
            fixed != 0 ? (wanted.type == FieldType::Memo || wanted.type == FieldType::Binary ||
                                  wanted.type == FieldType::Image
                              ? 9
                              : fixed)
                       : wanted.length;
        if (length == 0)
            throw Error("field \"" + wanted.name + "\" needs a length.");
        fields.push_back(
            {wanted.name, wanted.type, std::uint32_t(offset), length, wanted.decimals});
        // offset is 64-bit so that many long fields cannot wrap around before the length check
        // below.
        offset += length;
    }
    if (offset > header::kMaxRecordLength)
        throw Error("The records of this table would be too long.");
    recordLength = std::uint32_t(offset);
    return fields;
}

// The header is zero-filled, with descriptors right after it; the record count stays zero until
// finish() patches it.
std::string headerBytes(const std::vector<FieldDef>& fields, std::uint32_t recordLength) {
    std::string bytes(header::kSize + fields.size() * header::kDescriptorSize, '\0');
    char* h = bytes.data();
    std::memcpy(h, header::kSignature, sizeof header::kSignature);
    writeLe32(h + 0x14, 1); // as in the engine's own files
    writeLe32(h + header::kFirstRecordAt, std::uint32_t(bytes.size()));
    writeLe32(h + header::kRecordLengthAt, recordLength);
    writeLe16(h + 0x164, 4); // as in the engine's own files
    writeLe16(h + header::kFieldCountAt, std::uint16_t(fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        char* d = h + header::kSize + i * header::kDescriptorSize;
        std::memcpy(d, fields[i].name.data(), fields[i].name.size());
        writeLe16(d + header::kTypeAt, std::uint16_t(fields[i].type));
        writeLe32(d + header::kOffsetAt, fields[i].offset);
        writeLe16(d + header::kLengthAt, fields[i].length);
        writeLe16(d + header::kDecimalsAt, fields[i].decimals);
    }
    return bytes;
}

} // namespace

struct AdtWriter::Impl {
    std::string path;
    std::vector<FieldDef> fields;
    std::uint32_t recordLength = 0;
    std::unique_ptr<OutputFile> table;
    std::unique_ptr<OutputFile> memo;
    std::uint64_t records = 0;
    std::vector<std::int64_t> lastNumber; // autoincrement and row version fields
    std::string record;
    bool finished = false;

    // The memo file only grows at its end, so the next memo's block is the current size over 8.
    // Padding to a whole block keeps the next memo aligned: after the 512-byte header the first
    // memo is block 64, and a 13-byte memo padded to 16 bytes makes the next one block 66.
    std::uint32_t storeMemo(const std::string& bytes) {
        const std::uint64_t block = memo->size() / kMemoBlockSize;
        // The block number must fit the 32 bits returned to the field encoder.
        if (block > std::numeric_limits<std::uint32_t>::max())
            throw Error(memoPathFor(path) + " is full.");
        memo->append(bytes.data(), bytes.size());
        static const char padding[kMemoBlockSize] = {};
        memo->append(padding, (kMemoBlockSize - bytes.size() % kMemoBlockSize) % kMemoBlockSize);
        return std::uint32_t(block);
    }

    // Null autoincrement and row version fields are numbered as the engine would.
    Value numbered(std::size_t i, const Value& value) {
        const FieldType type = fields[i].type;
        if (type != FieldType::AutoIncrement && type != FieldType::RowVersion)
            return value;
        if (value.isNull())
            return Value::ofInteger(++lastNumber[i]);
        lastNumber[i] = std::max(lastNumber[i], value.integer);
        return value;
    }
};

AdtWriter::AdtWriter(std::string path, std::vector<FieldSpec> fields)
    : d(std::make_unique<Impl>()) {
    d->path = std::move(path);
    d->fields = layOut(fields, d->recordLength);
    d->lastNumber.assign(d->fields.size(), 0);
    d->record.resize(d->recordLength);
    d->table = std::make_unique<OutputFile>(d->path);
    const std::string head = headerBytes(d->fields, d->recordLength);
    d->table->append(head.data(), head.size());
    // The memo file is needed only when at least one field has a memo type.
    bool hasMemo = false;
    for (const FieldDef& field : d->fields)
        hasMemo = hasMemo || isMemoType(field.type);
    const std::string memoPath = memoPathFor(d->path);
    if (!hasMemo) {
        ::unlink(memoPath.c_str()); // a memo file left from the table this one replaces
        return;
    }
    // The memo header is zeros except the big-endian block size at offset 4; its first 4 bytes,
    // the next free block, are filled in by finish().
    d->memo = std::make_unique<OutputFile>(memoPath);
    std::string memoHead(kMemoHeaderSize, '\0');
    writeBe32(memoHead.data() + 4, kMemoBlockSize);
    d->memo->append(memoHead.data(), memoHead.size());
}

AdtWriter::~AdtWriter() {
    try {
        finish();
    } catch (...) {
        // The destructor must not throw; a caller that cares calls finish() itself.
    }
}

// Linear search; the first field whose name matches ignoring ASCII case wins.
int AdtWriter::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < d->fields.size(); ++i) {
        if (ascii::equalsIgnoringCase(d->fields[i].name, name))
            return int(i);
    }
    return -1;
}

void AdtWriter::append(const std::vector<Value>& values, bool deleted) {
    if (d->finished)
        throw Error(d->path + " is already finished.");
    if (values.size() != d->fields.size())
        throw Error(d->path + ": a record needs " + std::to_string(d->fields.size()) +
                    " values, not " + std::to_string(values.size()) + ".");
    // The count is stored in 32 bits by finish(), so it stops at the largest 32-bit value.
    if (d->records == std::numeric_limits<std::uint32_t>::max())
        throw Error(d->path + " cannot hold more records.");
    char* record = d->record.data();
    std::memset(record, 0, header::kRecordPrefix);
    // The first byte marks the record as deleted or live.
    record[0] = deleted ? 0x05 : 0x04;
    const MemoStore store = [this](const std::string& bytes) { return d->storeMemo(bytes); };
    for (std::size_t i = 0; i < d->fields.size(); ++i) {
        const FieldDef& field = d->fields[i];
        try {
            // Null autoincrement and row version values are numbered before encoding; the error
            // names records counting from 1.
            encodeField(field, d->numbered(i, values[i]), record + field.offset, store);
        } catch (const Error& e) {
            throw Error(d->path + ", record " + std::to_string(d->records + 1) + ": " + e.what());
        }
    }
    // The record reaches the table only after every field encoded; when a field throws, memos
    // already stored for earlier fields of this record stay in the memo file.
    d->table->append(record, d->recordLength);
    ++d->records;
}

void AdtWriter::finish() {
    if (d->finished)
        return;
    // Set before anything can throw, so the destructor does not run a failed finish a second time.
    d->finished = true;
    char count[4];
    writeLe32(count, std::uint32_t(d->records));
    // The record count goes into the table header as a 32-bit little-endian value.
    d->table->writeAt(header::kRecordCountAt, count, sizeof count);
    d->table->finish();
    if (d->memo) {
        char next[4];
        // The next free block is the memo file's size in blocks, stored big-endian at offset 0.
        writeBe32(next, std::uint32_t(d->memo->size() / kMemoBlockSize));
        d->memo->writeAt(0, next, sizeof next);
        d->memo->finish();
    }
}

} // namespace quillory::ads
