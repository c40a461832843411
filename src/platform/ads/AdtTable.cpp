/*
 * Opens an ADT table through a ByteSource (the file, optionally behind a read cache, or bytes in
 * memory), together with its memo file when the layout has memo fields. It serves records by slot
 * and finds records by field value. Each field's KeyIndex is built on first use, under a mutex, by
 * scanning the records once and hashing each record's lookup key. The index only narrows the
 * search: every candidate is read again and compared, so hash collisions and records changed since
 * the build give no false match. A Record holds either a view into the source or its own copy of
 * the bytes, and it decodes fields from the table's layout when asked.
 */
#include "platform/ads/AdtTable.h"

#include "core/AsciiCase.h"
#include "core/Endian.h"
#include "core/Error.h"
#include "core/Trim.h"
#include "platform/ads/AdtTableImpl.h"
#include "platform/ads/CachedSource.h"
#include "platform/ads/FieldDecoder.h"
#include "platform/ads/RecordScanner.h"
#include "platform/files/FileLookup.h"

#include <algorithm>

namespace quillory::ads {
namespace {

bool isCharacterType(FieldType type) {
    return type == FieldType::Character || type == FieldType::CiCharacter;
}

// The memo file's name comes from memoPathFor() and is then looked up in its folder ignoring
// letter case, so a name that differs only in case is still found.
std::unique_ptr<ByteSource> openMemoFile(const std::string& tablePath) {
    const std::string wanted = memoPathFor(tablePath);
    const auto found =
        platform::findFileIgnoringCase(platform::folderOf(wanted), platform::fileNameOf(wanted));
    if (!found)
        throw Error(tablePath + " has memo fields, but its memo file " + wanted +
                    " does not exist.");
    return openFileSource(*found);
}

} // namespace

// ---- AdtTable::Impl

std::unique_ptr<AdtTable::Impl> AdtTable::Impl::open(std::string path,
                                                     std::unique_ptr<ByteSource> source) {
    auto impl = std::make_unique<Impl>();
    impl->path = std::move(path);
    impl->source = std::move(source);
    // The layout is read from the source once, and every later offset and record count comes from
    // it.
    impl->layout = readTableLayout(*impl->source);
    return impl;
}

void AdtTable::Impl::readSlots(std::uint32_t first, std::uint32_t count, char* out) const {
    // The multiplication is done in 64 bits so that slot times record length cannot wrap. A short
    // read means the file shrank after its layout was read; the message counts records from 1.
    const std::uint64_t offset = layout.firstRecord + std::uint64_t(first) * layout.recordLength;
    const std::size_t size = std::size_t(count) * layout.recordLength;
    if (source->readAt(offset, out, size) != size)
        throw Error(path + " was cut short while it was open: record " +
                    std::to_string(std::uint64_t(first) + 1) + " can no longer be read.");
}

const FieldDef& AdtTable::Impl::fieldAt(int field) const {
    if (field < 0 || std::size_t(field) >= layout.fields.size())
        throw Error(path + ": no field number " + std::to_string(field) + ".");
    return layout.fields[std::size_t(field)];
}

const KeyIndex& AdtTable::Impl::indexOf(int field, const AdtTable& table) const {
    // The lock covers the whole build, so concurrent callers build a field's index only once; a
    // caller asking for another field waits meanwhile.
    const std::lock_guard lock(indexMutex);
    auto& index = indexes[field];
    if (index)
        return *index;
    auto built = std::make_unique<KeyIndex>();
    built->reserve(layout.recordCount);
    const FieldDef& def = layout.fields[std::size_t(field)];
    RecordScanner scanner(table);
    Record record;
    std::string scratch;
    // Keys are hashed in exactly the form lookupKey() gives, so lookups must prepare their key the
    // same way before hashing.
    while (scanner.next(record))
        built->add(hashFoldedKey(lookupKey(record, field, def, scratch)), record.slot());
    built->seal();
    index = std::move(built);
    return *index;
}

// Character types give a view into the record without a copy. Other types are rendered into
// scratch, so that view lasts only until scratch is next written.
std::string_view lookupKey(const Record& record, int field, const FieldDef& def,
                           std::string& scratch) {
    if (isCharacterType(def.type))
        return record.chars(field);
    scratch = record.text(field);
    return scratch;
}

// ---- AdtTable

AdtTable::AdtTable(std::string path) : AdtTable(std::move(path), 0) {}

// A readCacheBytes of 0 reads the file directly; any other size wraps the source in a cache of
// that many bytes.
AdtTable::AdtTable(std::string path, std::size_t readCacheBytes) {
    auto source = openFileSource(path);
    if (readCacheBytes > 0)
        source = cachedSource(std::move(source), readCacheBytes);
    d = Impl::open(path, std::move(source));
    // A memo file is needed only when the layout has memo fields, and a missing one throws here
    // rather than at the first memo read.
    if (d->layout.hasMemoFields())
        d->memo = std::make_unique<MemoFile>(openMemoFile(d->path));
}

AdtTable::AdtTable(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

// Works like opening from files, but on bytes in memory. memoBytes is used only when the layout
// has memo fields; otherwise it is ignored.
std::unique_ptr<AdtTable> AdtTable::fromBytes(std::string path, std::string tableBytes,
                                              std::optional<std::string> memoBytes) {
    auto impl = Impl::open(path, memorySource(path, std::move(tableBytes)));
    if (impl->layout.hasMemoFields()) {
        if (!memoBytes)
            throw Error(path + " has memo fields, but its memo file does not exist.");
        impl->memo =
            std::make_unique<MemoFile>(memorySource(memoPathFor(path), std::move(*memoBytes)));
    }
    return std::unique_ptr<AdtTable>(new AdtTable(std::move(impl)));
}

AdtTable::~AdtTable() = default;

const std::string& AdtTable::path() const {
    return d->path;
}

const std::vector<FieldDef>& AdtTable::fields() const {
    return d->layout.fields;
}

// A linear, ASCII case-insensitive search in which the first of two equal names wins; -1 when no
// field matches.
int AdtTable::fieldIndex(std::string_view name) const {
    const auto& fields = d->layout.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (ascii::equalsIgnoringCase(fields[i].name, name))
            return int(i);
    }
    return -1;
}

int AdtTable::requireField(std::string_view name) const {
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error("Column not found: " + std::string(name));
    return index;
}

std::uint32_t AdtTable::slotCount() const {
    return d->layout.recordCount;
}

bool AdtTable::read(std::uint32_t slot, Record& record) const {
    // Records are numbered from 1 in the message, so slot 0 is "record 1".
    if (slot >= d->layout.recordCount)
        throw Error(d->path + ": record " + std::to_string(std::uint64_t(slot) + 1) +
                    " does not exist.");
    record.table_ = this;
    record.slot_ = slot;
    const std::uint64_t offset =
        d->layout.firstRecord + std::uint64_t(slot) * d->layout.recordLength;
    // A view keeps the source's bytes alive through keep_. Without one, the bytes are copied into
    // the record's own buffer.
    if (auto view = d->source->viewAt(offset, d->layout.recordLength)) {
        record.view_ = view->bytes;
        record.keep_ = std::move(view->keep);
    } else {
        record.view_ = nullptr;
        record.keep_.reset();
        record.own_.resize(d->layout.recordLength);
        d->readSlots(slot, 1, record.own_.data());
    }
    // A deleted record is still loaded into record; only the return value tells it apart.
    return !isDeletedRecord(record.bytes());
}

void AdtTable::findCandidates(int field, std::string_view key,
                              std::vector<std::uint32_t>& slots) const {
    // The slots share only a hash with the key. They are not reread here, so collisions and
    // deleted records may be among them.
    slots.clear();
    const FieldDef& def = d->fieldAt(field);
    // Trailing blanks are cut from a key for character fields, so "AB  " is looked up as "AB".
    if (isCharacterType(def.type))
        key = trimmedRight(key, kSpace);
    for (const KeyIndex::Entry& entry : d->indexOf(field, *this).candidates(hashFoldedKey(key)))
        slots.push_back(entry.slot);
}

void AdtTable::forEachMatch(int field, std::string_view key, bool ignoreCase, Record& record,
                            const std::function<void()>& visit) const {
    const FieldDef& def = d->fieldAt(field);
    if (isCharacterType(def.type))
        key = trimmedRight(key, kSpace);
    std::string scratch;
    for (const KeyIndex::Entry& entry : d->indexOf(field, *this).candidates(hashFoldedKey(key))) {
        // Each read overwrites record, so visit() sees the current match and must take what it
        // needs before returning. Deleted records and hash collisions never reach it.
        if (!read(entry.slot, record))
            continue;
        const std::string_view stored = lookupKey(record, field, def, scratch);
        if (ignoreCase ? ascii::equalsIgnoringCase(stored, key) : stored == key)
            visit();
    }
}

bool AdtTable::findFirst(int field, std::string_view key, bool ignoreCase, Record& record,
                         std::uint32_t fromSlot) const {
    const FieldDef& def = d->fieldAt(field);
    if (isCharacterType(def.type))
        key = trimmedRight(key, kSpace);
    // Candidates share one hash, so they are in slot order.
    const auto candidates = d->indexOf(field, *this).candidates(hashFoldedKey(key));
    // This skips candidates before fromSlot: with candidates in slots 3, 9 and 20 and fromSlot 10,
    // the search starts at 20. Passing a match's slot plus one resumes after that match.
    const auto from = std::lower_bound(
        candidates.begin(), candidates.end(), fromSlot,
        [](const KeyIndex::Entry& entry, std::uint32_t slot) { return entry.slot < slot; });
    std::string scratch;
    for (auto entry = from; entry != candidates.end(); ++entry) {
        if (!read(entry->slot, record))
            continue;
        const std::string_view stored = lookupKey(record, field, def, scratch);
        if (ignoreCase ? ascii::equalsIgnoringCase(stored, key) : stored == key)
            return true;
    }
    return false;
}

void AdtTable::find(int field, std::string_view key, bool ignoreCase,
                    std::vector<std::uint32_t>& slots) const {
    std::vector<std::uint32_t> candidates;
    findCandidates(field, key, candidates);
    const FieldDef& def = d->fieldAt(field);
    if (isCharacterType(def.type))
        key = trimmedRight(key, kSpace);
    std::string scratch;
    // The file may have changed since the index was built: check each record as it is now.
    const auto matches = [&](const Record& record) {
        const std::string_view stored = lookupKey(record, field, def, scratch);
        return ignoreCase ? ascii::equalsIgnoringCase(stored, key) : stored == key;
    };
    slots.clear();
    Record record;
    // Few candidates are read one by one. The cut-off is the larger of 64 and a sixteenth of the
    // records; for example, 100000 records give 6250.
    if (candidates.size() <= std::max<std::size_t>(64, d->layout.recordCount / 16)) {
        for (const std::uint32_t slot : candidates) {
            if (read(slot, record) && matches(record))
                slots.push_back(slot);
        }
        return;
    }
    // A key that most records share: one pass in large reads beats a read per record.
    RecordScanner scanner(*this);
    auto candidate = candidates.begin();
    // The scan and the candidates both run in slot order, so a single forward walk pairs them, and
    // it stops when either one runs out.
    while (candidate != candidates.end() && scanner.next(record)) {
        while (candidate != candidates.end() && *candidate < record.slot())
            ++candidate;
        if (candidate != candidates.end() && *candidate == record.slot() && matches(record))
            slots.push_back(record.slot());
    }
}

// ---- Record

const FieldDef& Record::field(int index) const {
    // A Record has no table until AdtTable::read() fills it.
    if (table_ == nullptr)
        throw Error("No record has been read.");
    const auto& fields = table_->d->layout.fields;
    if (index < 0 || std::size_t(index) >= fields.size())
        throw Error(table_->d->path + ": no field number " + std::to_string(index) + ".");
    return fields[std::size_t(index)];
}

bool Record::isNull(int index) const {
    const FieldDef& def = field(index);
    return decode::isNull(def, bytes() + def.offset);
}

std::string_view Record::chars(int index) const {
    const FieldDef& def = field(index);
    return decode::chars(def, bytes() + def.offset);
}

// Character fields return their raw chars. Other types go through value(), so their decoding
// faults surface as DataFault.
std::string Record::text(int index) const {
    const FieldDef& def = field(index);
    if (isCharacterType(def.type))
        return std::string(decode::chars(def, bytes() + def.offset));
    return displayText(value(index));
}

// The two 32-bit little-endian halves are returned as stored, signed and not decoded, and only for
// Timestamp and ModTime fields.
std::pair<std::int64_t, std::int64_t> Record::storedTimestamp(int index) const {
    const FieldDef& def = field(index);
    if (def.type != FieldType::Timestamp && def.type != FieldType::ModTime)
        throw Error(table_->d->path + ": field " + def.name + " is not a timestamp.");
    const char* p = bytes() + def.offset;
    return {std::int32_t(readLe32(p)), std::int32_t(readLe32(p + 4))};
}

std::optional<LocalDateTime> Record::dateTime(int index) const {
    const FieldDef& def = field(index);
    const char* p = bytes() + def.offset;
    switch (def.type) {
    // Fields that are neither a date nor a timestamp give nothing rather than throwing.
    case FieldType::Date:
        return decode::date(p);
    case FieldType::Timestamp:
    case FieldType::ModTime:
        return decode::timestamp(p);
    default:
        return std::nullopt;
    }
}

Value Record::value(int index) const {
    const FieldDef& def = field(index);
    try {
        // A decoding error is rethrown with the path, the record counted from 1 and the field
        // name: slot 4 of field NAME reads "<path>, record 5, field "NAME": …".
        return decode::value(def, bytes() + def.offset, table_->d->memo.get());
    } catch (const Error& e) {
        throw DataFault(table_->d->path + ", record " + std::to_string(std::uint64_t(slot_) + 1) +
                        ", field \"" + def.name + "\": " + e.what());
    }
}

} // namespace quillory::ads
