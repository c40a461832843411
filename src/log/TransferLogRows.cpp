/*
 * Keeps the log's record numbers as they were listed when this object was made, and reads a record
 * only when at() asks for it. Reads go through a 512-slot cache indexed by row modulo its size.
 * subset() shares the log pointer and copies the chosen numbers.
 */
#include "log/TransferLogRows.h"

#include "core/Error.h"

namespace quillory {

TransferLogRows::TransferLogRows(DbfTransferLog& log) : log_(&log), numbers_(log.recordNumbers()) {}

TransferLogRows TransferLogRows::subset(const std::vector<std::size_t>& rows) const {
    TransferLogRows picked;
    picked.log_ = log_;
    picked.numbers_.reserve(rows.size());
    for (const std::size_t row : rows)
        picked.numbers_.push_back(numbers_.at(row));
    return picked;
}

const DbfTransferLog::Entry& TransferLogRows::at(std::size_t row) {
    // Rows 5 and 517 share slot 5, so reading one evicts the other; this is why an entry holds
    // only until the next call.
    Cached& slot = cache_[row % cache_.size()];
    if (slot.filled && slot.row == row)
        return slot.entry;
    try {
        slot.entry = log_->read(numbers_.at(row));
    } catch (const Error& e) {
        slot.entry = {};
        slot.entry.result = e.what();
    }
    slot.row = row;
    slot.filled = true;
    return slot.entry;
}

} // namespace quillory
