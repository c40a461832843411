#pragma once

#include "channels/NetworkShareCycle.h"

#include <ostream>

namespace quillory::cli {

// The summary line of a cycle on out, and on err one line per kind of failure, each starting
// with prefix. Returns the exit code: 1 when a chart was not delivered or not recorded, the
// chart list could not be collected, or the cycle could not run; a chart whose data makes no
// message is the practice's to mend and is in the log.
int reportCycle(const CycleSummary& summary, std::ostream& out, std::ostream& err,
                const std::string& prefix);

} // namespace quillory::cli
