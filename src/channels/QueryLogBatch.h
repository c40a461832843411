#pragma once

#include "log/TransferLog.h"

#include <functional>
#include <string>
#include <vector>

namespace quillory {

class QueryLog;

// The log records of the exchanges that one pass of the TCP listener's event loop completed,
// written in one append. Each exchange is told the outcome only after the append, so a reply still
// goes out only once its record is in the file.
class QueryLogBatch {
public:
    // Told nullptr when the record was written, else why not.
    using Written = std::function<void(const std::string* error)>;

    // schedule is called when a record joins an empty batch; it must arrange for flush() to run
    // once the current pass of the event loop is over.
    QueryLogBatch(QueryLog& log, std::function<void()> schedule);

    void add(LogRecord record, Written written);
    // Appends every waiting record in one go, then tells each exchange. Never throws.
    void flush();
    // Forgets the waiting records without writing them or telling anyone.
    void drop();

private:
    QueryLog& log_;
    std::function<void()> schedule_;
    std::vector<LogRecord> records_;
    std::vector<Written> written_;
};

} // namespace quillory
