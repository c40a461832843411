#pragma once

#include "log/DbfTransferLog.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillory {

// The records of the transfer log as they stood when this was made, read one at a time when
// asked for, so that a log of any size is listed at once. The viewer's grid and the printed
// report read through it.
class TransferLogRows {
public:
    TransferLogRows() = default; // no log: no rows
    // Lists the log's records (see DbfTransferLog::recordNumbers()); throws quillory::Error.
    explicit TransferLogRows(DbfTransferLog& log);

    std::size_t size() const { return numbers_.size(); }
    // Some of these rows (positions here), in the order given, read from the same log: what a
    // filter leaves, for the grid and the printed report.
    TransferLogRows subset(const std::vector<std::size_t>& rows) const;
    bool hasLogTime() const { return log_ && log_->hasLogTime(); }

    // The row's record, valid until the next call. A record that cannot be read still gives a
    // row, with the fault as its result, so the damage shows where the record stands.
    const DbfTransferLog::Entry& at(std::size_t row);

private:
    struct Cached {
        std::size_t row = 0;
        bool filled = false;
        DbfTransferLog::Entry entry;
    };

    DbfTransferLog* log_ = nullptr;
    std::vector<std::uint32_t> numbers_;
    // A grid asks for each cell of the rows on screen again and again; one slot per row of a
    // window of rows keeps those from reading the file and memo each time.
    std::array<Cached, 512> cache_;
};

} // namespace quillory
