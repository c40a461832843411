/*
 * Walks a table's record slots in order, reading about 1 MiB of records at a time and handing out
 * live records as views into that chunk. Each record shares ownership of the chunk through keep_.
 * The scanner reuses a chunk only when no record holds it, and before refilling it copies the
 * caller's current record out.
 */
#include "platform/ads/RecordScanner.h"

#include "platform/ads/AdtTableImpl.h"

namespace quillory::ads {
namespace {
constexpr std::size_t kChunkBytes = 1 << 20;
}

RecordScanner::RecordScanner(const AdtTable& table) : table_(table) {}

bool RecordScanner::fill() {
    const AdtTable::Impl& t = *table_.d;
    if (nextSlot_ >= t.layout.recordCount)
        return false;
    const std::uint32_t length = t.layout.recordLength;
    // At least one record is read however long it is; a 300-byte record gives 3495 records per
    // chunk, and the last chunk takes only the slots that remain.
    const std::uint32_t wanted = std::uint32_t(std::min<std::uint64_t>(
        t.layout.recordCount - nextSlot_, std::max<std::size_t>(1, kChunkBytes / length)));
    const std::size_t size = std::size_t(wanted) * length;
    // A chunk that a record still views is left to it.
    if (!chunk_ || chunk_.use_count() > 1 || chunkSize_ < size) {
        chunk_ = std::make_shared_for_overwrite<char[]>(size);
        chunkSize_ = size;
    }
    // position_ restarts at 0 and nextSlot_ moves past this chunk, so the next fill continues
    // where this one ends.
    t.readSlots(nextSlot_, wanted, chunk_.get());
    chunkFirst_ = nextSlot_;
    chunkRecords_ = wanted;
    position_ = 0;
    nextSlot_ += wanted;
    return true;
}

bool RecordScanner::next(Record& record) {
    const std::uint32_t length = table_.d->layout.recordLength;
    for (;;) {
        if (position_ == chunkRecords_) {
            // If the caller's record kept viewing the old chunk, its shared ownership would force
            // fill to allocate a new one.
            if (record.view_ && record.keep_ == chunk_) {
                // A copy of the one record, so the chunk can be filled again.
                record.own_.assign(record.view_, length);
                record.view_ = nullptr;
                record.keep_.reset();
            }
            if (!fill())
                return false;
        }
        const char* bytes = chunk_.get() + std::size_t(position_) * length;
        const std::uint32_t slot = chunkFirst_ + position_++;
        // Deleted records are skipped but still advance the slot number, so slot numbers stay
        // aligned with the table.
        if (isDeletedRecord(bytes))
            continue;
        record.table_ = &table_;
        record.slot_ = slot;
        record.view_ = bytes;
        record.keep_ = chunk_;
        return true;
    }
}

} // namespace quillory::ads
