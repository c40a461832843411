/*
 * Gathers log records with their callbacks, calls schedule_ when the first one arrives, and on
 * flush() writes them all in one QueryLog::append, then gives every callback the same outcome.
 */
#include "channels/QueryLogBatch.h"

#include "channels/QueryLog.h"

namespace quillory {

QueryLogBatch::QueryLogBatch(QueryLog& log, std::function<void()> schedule)
    : log_(log), schedule_(std::move(schedule)) {}

void QueryLogBatch::add(LogRecord record, Written written) {
    // Only the record that makes the batch non-empty schedules a flush, so one flush serves a
    // whole pass.
    const bool first = records_.empty();
    records_.push_back(std::move(record));
    written_.push_back(std::move(written));
    if (first)
        schedule_();
}

void QueryLogBatch::flush() {
    std::vector<LogRecord> records;
    std::vector<Written> written;
    // Emptying the batch first means a callback that adds a record starts a new batch and
    // schedules a new flush.
    records.swap(records_);
    written.swap(written_);
    std::string error;
    try {
        log_.append(records);
    } catch (const std::exception& e) {
        error = e.what();
    }
    for (const Written& w : written)
        w(error.empty() ? nullptr : &error);
}

void QueryLogBatch::drop() {
    records_.clear();
    written_.clear();
}

} // namespace quillory
