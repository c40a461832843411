#pragma once

#include "channels/LastCycleFile.h"
#include "channels/NetworkShareCycle.h"

#include <string>

namespace quillory {

// Why a network-share cycle kept charts back, as the tray tells it.
enum class CycleFault {
    None,
    Practice,            // the chart list or a patient could not be read
    ResultFolderMissing, // the result folder is not there
    ResultFolder,        // files could not be written into it
    Records,             // delivered, but not recorded in the log or the sent-data table
    Other,               // the cycle could not run at all
};

// resultFolderMissing: whether NetworkResult names no existing folder after the cycle.
CycleFault cycleFault(const CycleSummary& summary, bool resultFolderMissing);
// The same from what LastCycle.ini keeps, for a cycle this process did not see: the kind of
// failure is read from its counts and the text of its first problem.
CycleFault cycleFault(const LastCycle& cycle, bool resultFolderMissing);

// A few words for the tooltip: "could not read the practice", "result folder missing".
std::string cycleFaultWords(CycleFault fault);

// The notice after a failed cycle: what happened and what to check, then the reason.
std::string cycleFaultNotice(CycleFault fault, const std::string& reason);

} // namespace quillory
