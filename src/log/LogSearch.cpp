/*
 * Reads every row of a transfer log once through TransferLogRows and keeps, per row, a lower-cased
 * search text, its day and whether it records a failure. matching() then answers each filter from
 * that memory alone, in one pass. The positions it returns index the same rows the constructor was
 * given, so they can be passed to TransferLogRows::subset().
 */
#include "log/LogSearch.h"

#include "core/AsciiCase.h"
#include "core/Windows1252.h"

namespace quillory {

namespace {

bool isQueryChannel(const std::string& transferType) {
    return transferType == "TCP" || transferType == "Serial";
}

} // namespace

// A delivered patient is never a failure on any channel. A TCP or Serial record fails only when it
// has no request or carries the invalid-request result. A record of any other transfer type counts
// as a failure.
bool isFailureRecord(const DbfTransferLog::Entry& e) {
    if (e.result == kExportedResult)
        return false;
    if (isQueryChannel(e.transferType))
        return e.request.empty() || e.result == kInvalidRequestResult;
    return true;
}

LogSearch::LogSearch(TransferLogRows& rows) {
    rows_.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // at() gives a reference that holds only until its next call, so each entry is used up
        // before the loop reads the next one.
        const DbfTransferLog::Entry& e = rows.at(i);
        // A separator no one types keeps a match from spanning request and result.
        rows_.push_back({ascii::lowered(windows1252ToUtf8ForDisplay(e.request) + '\n' +
                                        windows1252ToUtf8ForDisplay(e.result)),
                         e.logTime.substr(0, 10), isFailureRecord(e)});
    }
}

std::vector<std::size_t> LogSearch::matching(const LogFilter& filter) const {
    // The query is lowered with the same ASCII folding as the stored text, so letter case is
    // ignored only for ASCII letters.
    const std::string text = ascii::lowered(filter.text);
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if ((filter.outcome == LogFilter::Outcome::Failures && !row.failure) ||
            (filter.outcome == LogFilter::Outcome::Successes && row.failure))
            continue;
        // An empty day sorts before every fromDay but would pass a lone toDay, so a row without
        // LOGTIME is dropped as soon as either limit is set.
        if ((!filter.fromDay.empty() || !filter.toDay.empty()) && row.day.empty())
            continue;
        // Days are the first ten characters of LOGTIME, "yyyy-mm-dd", so string order is date
        // order. A day equal to fromDay or toDay passes.
        if ((!filter.fromDay.empty() && row.day < filter.fromDay) ||
            (!filter.toDay.empty() && row.day > filter.toDay))
            continue;
        if (!text.empty() && row.text.find(text) == std::string::npos)
            continue;
        shown.push_back(i);
    }
    return shown;
}

} // namespace quillory
