#pragma once

#include "log/TransferLogRows.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// The results the channels write for a delivered patient and for text that was no HL7 request.
inline constexpr std::string_view kExportedResult = "Demographics Exported Successfully";
inline constexpr std::string_view kInvalidRequestResult = "Invalid HL7 Request!";

// Whether a record tells of a failure: on Network every record but a delivered patient (a chart
// that could not be built, a chart list that could not be collected); on the query channels text
// that was no request, and records without a request (a refused peer).
bool isFailureRecord(const DbfTransferLog::Entry& entry);

// What the viewer shows of the log.
struct LogFilter {
    enum class Outcome { All, Failures, Successes };
    // The {} let a list name only the first members (-Wmissing-field-initializers).
    std::string text{}; // UTF-8, letter case ignored; found in the request or the result
    Outcome outcome = Outcome::All;
    std::string fromDay{}, toDay{}; // "yyyy-mm-dd", both included; empty: no limit
    bool operator==(const LogFilter&) const = default;
};

// The searchable parts of every row of a log, read once, so that each filter answers from
// memory however large the log.
class LogSearch {
public:
    explicit LogSearch(TransferLogRows& rows);
    // The rows that pass, in log order. A limit of days leaves out rows without LOGTIME.
    std::vector<std::size_t> matching(const LogFilter& filter) const;

private:
    struct Row {
        std::string text; // request and result, decoded and in lower case
        std::string day;  // of LOGTIME; empty without it
        bool failure = false;
    };
    std::vector<Row> rows_;
};

} // namespace quillory
