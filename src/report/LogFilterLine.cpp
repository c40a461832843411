/*
 * Builds the one-line summary of a log filter by joining whichever of its text, outcome and day
 * parts are set.
 */
#include "report/LogFilterLine.h"

#include <vector>

namespace quillory {

namespace {

// Chooses the wording by which ends are set, e.g. from "3" and to "" gives "days from 3"; both
// empty gives "".
std::string daysOf(const LogFilter& f) {
    if (f.fromDay.empty() && f.toDay.empty())
        return "";
    if (f.toDay.empty())
        return "days from " + f.fromDay;
    if (f.fromDay.empty())
        return "days up to " + f.toDay;
    if (f.fromDay == f.toDay)
        return "day " + f.fromDay;
    return "days " + f.fromDay + " to " + f.toDay;
}

} // namespace

std::string logFilterLine(const LogFilter& filter) {
    std::vector<std::string> parts;
    if (!filter.text.empty())
        parts.push_back("text \"" + filter.text + "\"");
    if (filter.outcome == LogFilter::Outcome::Failures)
        parts.push_back("failures only");
    else if (filter.outcome == LogFilter::Outcome::Successes)
        parts.push_back("successes only");
    if (const std::string days = daysOf(filter); !days.empty())
        parts.push_back(days);
    std::string line;
    // Only the first part gets the "Filter: " prefix, e.g. {"failures only", "day 3"} gives
    // "Filter: failures only, day 3"; no parts gives an empty line.
    for (const std::string& part : parts)
        line += (line.empty() ? "Filter: " : ", ") + part;
    return line;
}

} // namespace quillory
