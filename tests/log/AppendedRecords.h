#pragma once

#include "log/DbfTransferLog.h"

#include <string>

namespace quillory::test {

// Record i of writer tag, as the log_appender helper and the tests that run it append it. The
// request's length varies, so that writers take memo runs of different sizes at once.
inline DbfTransferLog::Entry appendedEntry(const std::string& tag, int i) {
    const std::string id = tag + " " + std::to_string(i);
    std::string request = "MSH|^~\\&|LAB|" + id + "|\r";
    request.append(static_cast<std::size_t>(i * 97 % 1500), static_cast<char>('a' + i % 26));
    return {"TCP", id, "10.0.0.1:4000", request, "Data Sent OK " + id, ""};
}

inline void appendEntry(DbfTransferLog& log, const DbfTransferLog::Entry& e) {
    log.appendLogRecord(e.transferType, e.receivePort, e.replyPort, e.request, e.result);
}

} // namespace quillory::test
