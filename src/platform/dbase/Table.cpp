#include "platform/dbase/Table.h"

#include "core/AsciiCase.h"
#include "core/Error.h"
#include "platform/FileSystem.h"
#include "platform/dbase/DbfLayout.h"
#include "platform/dbase/FileLock.h"
#include "platform/dbase/KeyIndex.h"
#include "platform/dbase/MemoCompaction.h"
#include "platform/dbase/MemoFile.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace quillory::dbase {

namespace {

constexpr std::size_t kReadChunk = 1 << 20; // bytes of records read at once when indexing

platform::File openTableFile(const std::string& path, Access access) {
    using Mode = platform::File::Mode;
    try {
        return platform::File(path, Mode::ReadWrite);
    } catch (const Error&) {
        // A viewer may still read a table it cannot write.
        if (access == Access::Exclusive)
            throw;
        return platform::File(path, Mode::ReadOnly);
    }
}

void claimOpenLock(const platform::File& file, Access access) {
    if (access == Access::Shared) {
        if (!tryLockByte(file, kOpenLockByte, LockKind::Read))
            throw Error(file.path() + " is open exclusively elsewhere");
        return;
    }
    if (!tryLockByte(file, kOpenLockByte, LockKind::Write))
        throw Error(file.path() + " is in use elsewhere and cannot be opened exclusively");
}

std::string hexByte(char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
    return text;
}

} // namespace

struct Table::Impl {
    std::mutex mutex;
    std::string path; // kept apart from dbf, which pack() replaces
    Access access = Access::Shared;
    Durability durability = Durability::ProcessCrash;
    platform::File dbf;
    std::optional<MemoFile> memo;
    DbfLayout layout;
    std::uint32_t count = 0;
    bool checked = false; // the file was seen to hold count records
    std::string prefix;   // the header's first bytes as last read
    bool pendingAppend() const {
        return prefix.size() > kPendingAppendOffset && prefix[kPendingAppendOffset] != 0;
    }
    std::map<int, KeyIndex> indexes;
    // What the memos take, in blocks: counted by reclaimMemoSpace() and kept up to date by this
    // object's writes. Other programs' writes make it a guess, which only decides when to count.
    std::optional<std::uint64_t> liveMemoBlocks;
    std::uint64_t lookAgainAbove = 0; // the used blocks to wait for after a count that gave nothing
    std::function<void(ReclaimStep)> reclaimStepHook;

    [[noreturn]] void fail(const std::string& text) const { throw Error(path + ": " + text); }
    void readLayout();
    // Before a write the count is held against the file's size even when it has not changed.
    enum class Purpose { Read, Write };
    void refresh(Purpose purpose = Purpose::Read);
    void checkCount(std::uint32_t records) const;
    void startAppend(bool batch);
    void commitCount(std::uint32_t records);
    std::string encodeRecord(const std::vector<std::string>& values,
                             const std::vector<std::uint32_t>& memoBlocks) const;
    void addToIndexes(std::uint32_t number, std::string_view record);
    std::string recordBytes(std::uint32_t first, std::uint32_t records) const;
    Record decode(std::uint32_t number, std::string_view bytes) const;
    std::string memoValue(std::uint32_t number, int field, std::string_view stored) const;
    void catchUp(int field, KeyIndex& index) const;
    bool holds(std::uint32_t number, int field, const std::string& key) const;
    void emptyTable();
    void replaceRecords(const std::string& records, std::uint32_t kept);
    platform::File writeReplacement(const std::string& bytes);
    struct LiveMemo {
        MemoExtent extent;
        std::vector<std::uint64_t> pointers; // where the table file points at it
    };
    std::optional<std::vector<LiveMemo>> liveMemos() const;
    std::uint32_t moveMemosDown(const std::vector<LiveMemo>& memos);
    void reclaimStep(ReclaimStep step) const {
        if (reclaimStepHook)
            reclaimStepHook(step);
    }
    void countReplacement(const std::vector<MemoUpdate>& updates);
    void requireWritable() const;
    void requireExclusive(const char* what) const;
    void requireField(int field, FieldType type) const;
    void requireRecord(std::uint32_t number) const;
    void syncIfDurable(platform::File& file) {
        if (durability == Durability::PowerLoss)
            file.sync();
    }
    void syncMemoIfDurable() {
        if (durability == Durability::PowerLoss && memo)
            memo->sync();
    }
};

void Table::Impl::readLayout() {
    const std::uint64_t size = dbf.size();
    if (size < kHeaderPrefix)
        fail("the file is too short to be a table");
    const std::uint16_t headerLength = announcedHeaderLength(dbf.read(0, kHeaderPrefix));
    if (headerLength <= kHeaderPrefix || headerLength > size)
        fail("the header length " + std::to_string(headerLength) + " does not fit the file");
    layout = parseHeader(dbf.read(0, headerLength), path);
}

void Table::Impl::refresh(Purpose purpose) {
    prefix = dbf.read(0, kHeaderPrefix);
    if (announcedHeaderLength(prefix) != layout.headerLength ||
        announcedRecordLength(prefix) != layout.recordLength)
        fail("the table's structure changed while it was open");
    const std::uint32_t records = announcedRecordCount(prefix);
    if (records == count && checked && purpose == Purpose::Read)
        return; // the records were found in the file before; a shorter file now fails on reading
    checkCount(records);
    if (records < count)
        indexes.clear(); // emptied or packed elsewhere: record numbers changed
    count = records;
    checked = true;
}

// The file may hold one whole record more than the header counts, with or without the end mark
// after it: an append that died before counting its record leaves that, and the next append
// overwrites it. Anything longer means the count lost records that an append would overwrite.
void Table::Impl::checkCount(std::uint32_t records) const {
    const std::uint64_t size = dbf.size();
    const std::uint64_t present =
        size < layout.headerLength ? 0 : (size - layout.headerLength) / layout.recordLength;
    if (layout.recordOffset(records) > size)
        fail("the header counts " + std::to_string(records) + " records, but the file holds only " +
             std::to_string(present));
    if (pendingAppend())
        return; // the rest is a batch that died before it was counted
    if (size > layout.recordOffset(records) + layout.recordLength + 1)
        fail("the header counts " + std::to_string(records) + " records, but the file holds " +
             std::to_string(present) + "; a new record would overwrite one");
}

// A batch is flagged before its first byte is written. Records a dead batch left past the count
// go before anything new is written, so that only counted records stay in the file.
void Table::Impl::startAppend(bool batch) {
    if (pendingAppend() && dbf.size() > layout.recordOffset(count))
        dbf.truncate(layout.recordOffset(count));
    if (batch && !pendingAppend()) {
        dbf.write(kPendingAppendOffset, std::string(1, '\1'));
        prefix[kPendingAppendOffset] = 1;
    }
}

// The commit point: the new count, with the pending flag cleared, in one write.
void Table::Impl::commitCount(std::uint32_t records) {
    std::string bytes = prefix.substr(kDateAndCountOffset, kPendingAppendOffset);
    bytes.replace(0, 7, dateAndCount(records));
    bytes.back() = 0;
    dbf.write(kDateAndCountOffset, bytes);
    prefix.replace(kDateAndCountOffset, bytes.size(), bytes);
    count = records;
}

// A live record; memoBlocks holds the block of each memo field, in field order.
std::string Table::Impl::encodeRecord(const std::vector<std::string>& values,
                                      const std::vector<std::uint32_t>& memoBlocks) const {
    std::string record(layout.recordLength, kLiveFlag);
    std::size_t memo = 0;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& field = layout.fields[i];
        const std::string stored = field.type == FieldType::Character
                                       ? encodeCharacter(values[i], field.width)
                                       : encodeMemoPointer(layout.format, memoBlocks[memo++]);
        record.replace(layout.offsets[i], stored.size(), stored);
    }
    return record;
}

void Table::Impl::addToIndexes(std::uint32_t number, std::string_view record) {
    for (auto& [field, index] : indexes) {
        if (index.covered() != number)
            continue;
        index.add(decodeCharacter(record.substr(layout.offsets[field], layout.fields[field].width)),
                  number);
        index.setCovered(number + 1);
    }
}

std::string Table::Impl::recordBytes(std::uint32_t first, std::uint32_t records) const {
    return dbf.read(layout.recordOffset(first), std::size_t(records) * layout.recordLength);
}

std::string Table::Impl::memoValue(std::uint32_t number, int field, std::string_view stored) const {
    const std::string where =
        "record " + std::to_string(number) + ", field " + layout.fields[field].name + ": ";
    const std::optional<std::uint32_t> block = decodeMemoPointer(layout.format, stored);
    if (!block)
        fail(where + "the memo pointer is not a block number");
    try {
        return memo->read(*block);
    } catch (const Error& e) {
        fail(where + e.what());
    }
}

Record Table::Impl::decode(std::uint32_t number, std::string_view bytes) const {
    if (bytes[0] != kLiveFlag && bytes[0] != kDeletedFlag)
        fail("record " + std::to_string(number) + " is damaged (deletion flag " +
             hexByte(bytes[0]) + ")");
    Record record;
    record.number = number;
    record.deleted = bytes[0] == kDeletedFlag;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& field = layout.fields[i];
        const std::string_view stored = bytes.substr(layout.offsets[i], field.width);
        if (field.type == FieldType::Character)
            record.values.emplace_back(decodeCharacter(stored));
        else
            record.values.push_back(memoValue(number, static_cast<int>(i), stored));
    }
    return record;
}

void Table::Impl::catchUp(int field, KeyIndex& index) const {
    const std::size_t length = layout.recordLength;
    const auto chunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, kReadChunk / length));
    const int offset = layout.offsets[field];
    const auto width = static_cast<std::size_t>(layout.fields[field].width);
    index.reserve(count);
    while (index.covered() < count) {
        const std::uint32_t first = index.covered();
        const std::uint32_t records = std::min(chunk, count - first);
        const std::string bytes = recordBytes(first, records);
        for (std::uint32_t i = 0; i < records; ++i) {
            const std::string_view record = std::string_view(bytes).substr(i * length, length);
            if (record[0] == kLiveFlag)
                index.add(decodeCharacter(record.substr(offset, width)), first + i);
        }
        index.setCovered(first + records);
    }
}

bool Table::Impl::holds(std::uint32_t number, int field, const std::string& key) const {
    const std::string bytes = recordBytes(number, 1);
    return bytes[0] == kLiveFlag && decodeCharacter(std::string_view(bytes).substr(
                                        layout.offsets[field], layout.fields[field].width)) == key;
}

// The empty table takes the table's place in one rename, so a crash leaves either the old table or
// the empty one, each with a count that fits its file. The memo file is emptied only afterwards,
// when no record points into it any more; a crash before that leaves unused blocks.
void Table::Impl::emptyTable() {
    replaceRecords({}, 0);
    if (memo) {
        memo->reset();
        syncMemoIfDurable();
        liveMemoBlocks = 0;
    }
}

// records holds kept whole records; they replace all records of the table.
void Table::Impl::replaceRecords(const std::string& records, std::uint32_t kept) {
    std::string bytes = dbf.read(0, layout.headerLength);
    bytes.replace(kDateAndCountOffset, 7, dateAndCount(kept));
    bytes += records;
    bytes.push_back(kEndOfFile);
    dbf = writeReplacement(bytes);
    count = kept;
    indexes.clear();
}

// Writes the new table beside the old one and gives it the table's name. The new file is locked
// for exclusive use before it takes the name, so nobody can open it in between; the old file goes
// when its descriptor closes, and its locks with it.
platform::File Table::Impl::writeReplacement(const std::string& bytes) {
    const std::string temporary = path + ".pack";
    platform::removeFile(temporary); // left over from a replacement that died
    try {
        platform::File file(temporary, platform::File::Mode::CreateNew);
        file.takePermissionsOf(path);
        file.write(0, bytes);
        file.sync();
        if (!tryLockByte(file, kOpenLockByte, LockKind::Write))
            fail("cannot lock the new table file " + temporary);
        file.renameOver(dbf);
        return file;
    } catch (...) {
        platform::removeFile(temporary);
        throw;
    }
}

// The memos that records point at, by block, each with the places that point at it; nothing when
// the table holds damage that makes it unsafe to move a memo.
std::optional<std::vector<Table::Impl::LiveMemo>> Table::Impl::liveMemos() const {
    // dbfread shows a record that a dead append left past the count; its memo must stay.
    if (pendingAppend() || dbf.size() > layout.recordOffset(count) + 1)
        return std::nullopt;
    std::vector<int> memoFields;
    for (std::size_t i = 0; i < layout.fields.size(); ++i)
        if (layout.fields[i].type == FieldType::Memo)
            memoFields.push_back(static_cast<int>(i));
    std::map<std::uint32_t, LiveMemo> memos;
    const std::size_t length = layout.recordLength;
    const auto chunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, kReadChunk / length));
    for (std::uint32_t first = 0; first < count; first += chunk) {
        const std::uint32_t records = std::min(chunk, count - first);
        const std::string bytes = recordBytes(first, records);
        for (std::uint32_t i = 0; i < records; ++i) {
            const std::string_view record = std::string_view(bytes).substr(i * length, length);
            // A record marked deleted may be recalled; its memo stays too.
            if (record[0] != kLiveFlag && record[0] != kDeletedFlag)
                return std::nullopt;
            for (const int field : memoFields) {
                const std::optional<std::uint32_t> block =
                    decodeMemoPointer(layout.format, record.substr(layout.offsets[field],
                                                                   layout.fields[field].width));
                if (!block)
                    return std::nullopt;
                if (*block == 0)
                    continue;
                auto [it, isNew] = memos.try_emplace(*block);
                if (isNew) {
                    try {
                        it->second.extent = {*block, memo->blocksTaken(*block)};
                    } catch (const Error&) {
                        return std::nullopt;
                    }
                }
                it->second.pointers.push_back(layout.recordOffset(first + i) +
                                              layout.offsets[field]);
            }
        }
    }
    std::vector<LiveMemo> sorted;
    sorted.reserve(memos.size());
    std::uint64_t previousEnd = memo->firstBlock();
    for (auto& [block, live] : memos) {
        if (block < previousEnd)
            return std::nullopt; // overlaps the memo before
        previousEnd = std::uint64_t(block) + live.extent.blocks;
        sorted.push_back(std::move(live));
    }
    return sorted;
}

// Moves the memos as planCompaction() says and cuts the file; returns its new end. The copies go
// into blocks that no record points at, and they are on disk before any record points at them,
// whatever the durability: those blocks may hold an old value of another record, which a power
// loss must never make a record point at.
std::uint32_t Table::Impl::moveMemosDown(const std::vector<LiveMemo>& memos) {
    std::vector<MemoExtent> extents;
    extents.reserve(memos.size());
    for (const LiveMemo& m : memos)
        extents.push_back(m.extent);
    CompactionPlan plan = planCompaction(extents, memo->firstBlock());
    if (plan.moves.empty() && plan.end >= memo->blocksInFile())
        return plan.end;
    std::sort(plan.moves.begin(), plan.moves.end(),
              [](const MemoMove& a, const MemoMove& b) { return a.to < b.to; });
    std::string run; // copies that follow each other, written at once
    std::uint32_t runStart = 0;
    for (const MemoMove& move : plan.moves) {
        const MemoExtent& from = extents[move.memo];
        if (!run.empty() && (std::uint64_t(runStart) * memo->blockSize() + run.size() !=
                                 std::uint64_t(move.to) * memo->blockSize() ||
                             run.size() >= kReadChunk)) {
            memo->writeBlocks(runStart, run);
            run.clear();
        }
        if (run.empty())
            runStart = move.to;
        std::string copy = memo->readBlocks(from.block, from.blocks);
        copy.resize(std::size_t(from.blocks) * memo->blockSize(), '\0');
        run += copy;
    }
    if (!run.empty())
        memo->writeBlocks(runStart, run);
    memo->sync();
    reclaimStep(ReclaimStep::CopiesWritten);
    for (const MemoMove& move : plan.moves) {
        for (const std::uint64_t pointer : memos[move.memo].pointers)
            dbf.write(pointer, encodeMemoPointer(layout.format, move.to));
        reclaimStep(ReclaimStep::MemoMoved);
    }
    // A power loss must not leave a record pointing past the cut.
    dbf.sync();
    memo->cutAt(plan.end);
    syncMemoIfDurable();
    reclaimStep(ReclaimStep::FileCut);
    return plan.end;
}

// Keeps liveMemoBlocks up to date across a replacement; called before it is written. A record
// named twice ends with its last value.
void Table::Impl::countReplacement(const std::vector<MemoUpdate>& updates) {
    if (!liveMemoBlocks)
        return;
    std::map<std::pair<std::uint32_t, int>, std::string_view> last;
    for (const MemoUpdate& u : updates)
        last[{u.record, u.field}] = u.value;
    std::uint64_t gone = 0, added = 0;
    try {
        for (const auto& [place, value] : last) {
            const auto [record, field] = place;
            const std::optional<std::uint32_t> old = decodeMemoPointer(
                layout.format, dbf.read(layout.recordOffset(record) + layout.offsets[field],
                                        static_cast<std::size_t>(layout.fields[field].width)));
            if (!old)
                throw Error("not a block number");
            if (*old != 0)
                gone += memo->blocksTaken(*old);
            added += memo->blocksFor(value.size());
        }
    } catch (const Error&) {
        liveMemoBlocks.reset(); // counted again by the next reclaimMemoSpace()
        return;
    }
    if (gone > *liveMemoBlocks + added)
        liveMemoBlocks.reset();
    else
        *liveMemoBlocks += added - gone;
}

void Table::Impl::requireWritable() const {
    if (!dbf.writable())
        fail("the table was opened read-only");
}

void Table::Impl::requireExclusive(const char* what) const {
    if (access != Access::Exclusive)
        fail(std::string("the table must be opened exclusively to ") + what);
}

void Table::Impl::requireField(int field, FieldType type) const {
    if (field < 0 || static_cast<std::size_t>(field) >= layout.fields.size())
        fail("there is no field number " + std::to_string(field));
    if (layout.fields[field].type != type)
        fail("field " + layout.fields[field].name + " is not a " +
             (type == FieldType::Memo ? "memo" : "character") + " field");
}

void Table::Impl::requireRecord(std::uint32_t number) const {
    if (number >= count)
        fail("there is no record " + std::to_string(number) + " (the table holds " +
             std::to_string(count) + ")");
}

Table::Table(std::string path, Access access, Durability durability) : d(std::make_unique<Impl>()) {
    d->path = path;
    d->access = access;
    d->durability = durability;
    d->dbf = openTableFile(path, access);
    claimOpenLock(d->dbf, access);
    DataLock lock(d->dbf, LockKind::Read);
    d->readLayout();
    d->refresh();
    if (d->layout.hasMemo()) {
        const std::string memoPath = MemoFile::pathFor(path, d->layout.format);
        if (!platform::exists(memoPath))
            d->fail("the memo file " + memoPath + " is missing");
        d->memo.emplace(memoPath, d->layout.format,
                        d->dbf.writable() ? platform::File::Mode::ReadWrite
                                          : platform::File::Mode::ReadOnly);
    }
}

Table::~Table() = default;

const std::string& Table::path() const {
    return d->path;
}
Format Table::format() const {
    return d->layout.format;
}
Access Table::access() const {
    return d->access;
}
const std::vector<Field>& Table::fields() const {
    return d->layout.fields;
}

int Table::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < d->layout.fields.size(); ++i)
        if (ascii::equalsIgnoringCase(d->layout.fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

int Table::requireField(std::string_view name) const {
    const int index = fieldIndex(name);
    if (index < 0)
        d->fail("the table has no field " + std::string(name));
    return index;
}

std::uint32_t Table::recordCount() {
    std::lock_guard guard(d->mutex);
    DataLock lock(d->dbf, LockKind::Read);
    d->refresh();
    return d->count;
}

std::uint32_t Table::append(const std::vector<std::string>& values) {
    return appendRecords({&values, 1});
}

std::uint32_t Table::appendAll(const std::vector<std::vector<std::string>>& records) {
    return appendRecords(records);
}

std::uint32_t Table::appendRecords(std::span<const std::vector<std::string>> records) {
    std::lock_guard guard(d->mutex);
    d->requireWritable();
    const DbfLayout& layout = d->layout;
    for (const auto& values : records)
        if (values.size() != layout.fields.size())
            d->fail("a record needs " + std::to_string(layout.fields.size()) + " values, not " +
                    std::to_string(values.size()));
    DataLock lock(d->dbf, LockKind::Write);
    d->refresh(Impl::Purpose::Write);
    const std::uint32_t first = d->count;
    if (records.empty())
        return first;
    if (records.size() > 0xFFFFFFFFu - first)
        d->fail("the table is full");
    d->startAppend(records.size() > 1);

    // Memo blocks first: a record must never point at blocks that are not yet written.
    std::vector<std::string_view> memos;
    for (const auto& values : records)
        for (std::size_t i = 0; i < layout.fields.size(); ++i)
            if (layout.fields[i].type == FieldType::Memo)
                memos.push_back(values[i]);
    const std::vector<std::uint32_t> blocks =
        memos.empty() ? std::vector<std::uint32_t>{} : d->memo->appendAll(memos);
    d->syncMemoIfDurable();
    if (d->liveMemoBlocks)
        for (const std::string_view memo : memos)
            *d->liveMemoBlocks += d->memo->blocksFor(memo.size());

    const std::size_t memosPerRecord = memos.size() / records.size();
    std::string bytes;
    bytes.reserve(records.size() * layout.recordLength + 1);
    for (std::size_t r = 0; r < records.size(); ++r) {
        const auto from = blocks.begin() + static_cast<std::ptrdiff_t>(r * memosPerRecord);
        bytes +=
            d->encodeRecord(records[r], {from, from + static_cast<std::ptrdiff_t>(memosPerRecord)});
    }
    // The records go in with the first one's flag still reading "end of file", and that flag is
    // set last, so readers that scan to the end mark instead of trusting the count (dbfread
    // does) never see a half-written record either.
    bytes[0] = kEndOfFile;
    bytes.push_back(kEndOfFile);
    d->dbf.write(layout.recordOffset(first), bytes);
    d->dbf.write(layout.recordOffset(first), std::string(1, kLiveFlag));
    d->syncIfDurable(d->dbf);
    d->commitCount(first + static_cast<std::uint32_t>(records.size()));
    d->syncIfDurable(d->dbf);

    bytes[0] = kLiveFlag;
    for (std::size_t r = 0; r < records.size(); ++r)
        d->addToIndexes(
            first + static_cast<std::uint32_t>(r),
            std::string_view(bytes).substr(r * layout.recordLength, layout.recordLength));
    return first;
}

Record Table::read(std::uint32_t number) {
    std::lock_guard guard(d->mutex);
    DataLock lock(d->dbf, LockKind::Read);
    d->refresh();
    d->requireRecord(number);
    return d->decode(number, d->recordBytes(number, 1));
}

std::vector<std::uint32_t> Table::unmarkedRecords() {
    std::lock_guard guard(d->mutex);
    DataLock lock(d->dbf, LockKind::Read);
    d->refresh();
    const std::size_t length = d->layout.recordLength;
    const auto chunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, kReadChunk / length));
    std::vector<std::uint32_t> numbers;
    numbers.reserve(d->count);
    for (std::uint32_t first = 0; first < d->count; first += chunk) {
        const std::uint32_t records = std::min(chunk, d->count - first);
        const std::string bytes = d->recordBytes(first, records);
        for (std::uint32_t i = 0; i < records; ++i)
            if (bytes[i * length] != kDeletedFlag)
                numbers.push_back(first + i);
    }
    return numbers;
}

std::optional<std::uint32_t> Table::find(int field, std::string_view key) {
    return findAll(field, {&key, 1}).front();
}

std::vector<std::optional<std::uint32_t>> Table::findAll(int field,
                                                         std::span<const std::string_view> keys) {
    std::lock_guard guard(d->mutex);
    d->requireField(field, FieldType::Character);
    DataLock lock(d->dbf, LockKind::Read);
    d->refresh();
    KeyIndex& index = d->indexes[field];
    d->catchUp(field, index);
    std::vector<std::optional<std::uint32_t>> hits;
    hits.reserve(keys.size());
    for (const std::string_view key : keys) {
        const std::string wanted(normaliseKey(key, d->layout.fields[field].width));
        std::optional<std::uint32_t> hit = index.find(wanted);
        if (hit && !d->holds(*hit, field, wanted)) {
            // Another program changed the record in place; start the index afresh.
            index.clear();
            d->catchUp(field, index);
            hit = index.find(wanted);
        }
        hits.push_back(hit);
    }
    return hits;
}

void Table::replaceMemo(std::uint32_t number, int field, std::string_view value) {
    replaceMemos({{number, field, value}});
}

void Table::replaceMemos(const std::vector<MemoUpdate>& updates) {
    std::lock_guard guard(d->mutex);
    d->requireWritable();
    for (const MemoUpdate& u : updates)
        d->requireField(u.field, FieldType::Memo);
    DataLock lock(d->dbf, LockKind::Write);
    d->refresh(Impl::Purpose::Write);
    std::vector<std::string_view> values;
    for (const MemoUpdate& u : updates) {
        d->requireRecord(u.record);
        const char flag = d->dbf.read(d->layout.recordOffset(u.record), 1)[0];
        if (flag != kLiveFlag && flag != kDeletedFlag)
            d->fail("record " + std::to_string(u.record) + " is damaged (deletion flag " +
                    hexByte(flag) + ")");
        values.push_back(u.value);
    }
    if (updates.empty())
        return;
    d->countReplacement(updates);
    const std::vector<std::uint32_t> blocks = d->memo->appendAll(values);
    d->syncMemoIfDurable();
    for (std::size_t i = 0; i < updates.size(); ++i)
        d->dbf.write(d->layout.recordOffset(updates[i].record) +
                         d->layout.offsets[updates[i].field],
                     encodeMemoPointer(d->layout.format, blocks[i]));
    d->syncIfDurable(d->dbf);
}

bool Table::reclaimMemoSpace() {
    std::lock_guard guard(d->mutex);
    d->requireWritable();
    if (!d->memo)
        return false;
    DataLock lock(d->dbf, LockKind::Write);
    d->refresh(Impl::Purpose::Write);
    const std::uint64_t first = d->memo->firstBlock();
    const std::uint64_t used = std::max(d->memo->blocksInFile(), first) - first;
    // More than half the file unused: more than twice what the memos take.
    if ((d->liveMemoBlocks && used <= 2 * *d->liveMemoBlocks) || used <= d->lookAgainAbove)
        return false;
    const std::optional<std::vector<Impl::LiveMemo>> memos = d->liveMemos();
    if (!memos) {
        d->liveMemoBlocks.reset();
        d->lookAgainAbove = 2 * used; // not before the file has doubled
        return false;
    }
    std::uint64_t live = 0;
    for (const Impl::LiveMemo& m : *memos)
        live += m.extent.blocks;
    d->liveMemoBlocks = live;
    if (used <= 2 * live)
        return false;
    const std::uint64_t end = d->moveMemosDown(*memos);
    // Memos that could not move keep the file long: not looked at again before it doubles.
    d->lookAgainAbove = end - first > 2 * live ? 2 * (end - first) : 0;
    return end - first < used;
}

void Table::setReclaimStepHook(std::function<void(ReclaimStep)> hook) {
    std::lock_guard guard(d->mutex);
    d->reclaimStepHook = std::move(hook);
}

std::vector<std::string> Table::forEach(const std::function<bool(const Record&)>& visit) {
    std::vector<std::string> damaged;
    for (std::uint32_t number = 0;; ++number) {
        std::optional<Record> record;
        {
            std::lock_guard guard(d->mutex);
            DataLock lock(d->dbf, LockKind::Read);
            d->refresh();
            if (number >= d->count)
                break;
            try {
                record = d->decode(number, d->recordBytes(number, 1));
            } catch (const Error& e) {
                damaged.emplace_back(e.what());
            }
        }
        if (record && !record->deleted && !visit(*record))
            break;
    }
    return damaged;
}

// Emptying and packing replace the table file outside the data lock, which belongs to the old
// file's descriptor and would be released on a closed one. Exclusive access keeps others out.
void Table::deleteAll() {
    std::lock_guard guard(d->mutex);
    d->requireWritable();
    d->requireExclusive("empty it");
    d->emptyTable();
}

void Table::pack() {
    std::lock_guard guard(d->mutex);
    d->requireWritable();
    d->requireExclusive("pack it");
    std::string live;
    std::uint32_t kept = 0;
    {
        DataLock lock(d->dbf, LockKind::Write);
        d->refresh(Impl::Purpose::Write); // records the count lost would be lost for good
        for (std::uint32_t number = 0; number < d->count; ++number) {
            const std::string record = d->recordBytes(number, 1);
            if (record[0] == kLiveFlag) {
                live += record;
                ++kept;
            } else if (record[0] != kDeletedFlag) {
                d->fail("record " + std::to_string(number) +
                        " is damaged, so the table was not packed");
            }
        }
    }
    if (kept == d->count)
        return;
    if (kept == 0)
        d->emptyTable();
    else
        d->replaceRecords(live, kept);
}

} // namespace quillory::dbase
