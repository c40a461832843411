#pragma once

#include "core/Clock.h"
#include "practice/PracticeData.h"

#include <chrono>
#include <string>

namespace quillory {

class SentDataTable;
class TransferLog;

// Charts that failed one way: how many, and the first reason given.
struct FailureTally {
    std::size_t count = 0;
    std::string firstReason;
    void add(const std::string& reason) {
        if (count++ == 0)
            firstReason = reason;
    }
};

struct CycleSummary {
    std::size_t collected = 0; // charts in the chart list
    std::size_t written = 0;   // messages delivered into the result folder
    std::size_t unchanged = 0; // charts whose message had not changed
    FailureTally notBuilt;     // the message builder's error (a fault of the practice's data)
    FailureTally badName;      // the chart number cannot name a file
    FailureTally notDelivered; // the result file could not be written; sent again next cycle
    FailureTally notRecorded;  // delivered, but its log or sent-data record could not be written
    // Charts that could not be built, named or delivered.
    std::size_t failed() const { return notBuilt.count + badName.count + notDelivered.count; }
    double seconds = 0;
    bool listFailed = false; // the chart list could not be collected
    std::string listError;   // why, as the log records it
    bool stopped = false;    // keepGoing ended it; the last pull date was not moved
    bool skipped = false;    // another cycle on the same tables was still running
    std::string cycleError;  // the cycle could not start at all
};

// One pull of the network-share channel: the charts changed since the last pull date are built,
// compared with what was last written for them, and the changed ones delivered into the result
// folder (all into one file on a first run). Only a message that stands complete under its final
// name is logged as exported and remembered as sent; a chart that could not be delivered keeps
// the last pull date where it was, so the next cycle collects it again. Shows nothing to the
// user: outcomes go to the transfer log and the summary.
//
// Cycles never overlap: one cycle at a time runs on a set of tables, across processes too, under
// a lock on a file beside the tables that the system releases if the process dies.
class NetworkShareCycle {
public:
    NetworkShareCycle(std::string settingsPath, TransferLog& log, SentDataTable& sentData,
                      const Clock& clock = PracticeData::systemClock());

    // Runs one cycle now; keepGoing is asked before each chart and each selected row. Never
    // throws.
    CycleSummary runCycle(const KeepGoing& keepGoing = {});

    // The lock file of the cycles that use the tables beside settingsPath.
    static std::string lockPathBeside(const std::string& settingsPath);

    static constexpr int firstIntervalMs = 10'000;
    static constexpr int intervalMs = 150'000;

private:
    class Run;
    void runLocked(const KeepGoing& keepGoing, CycleSummary& summary);

    std::string settingsPath_;
    TransferLog& log_;
    SentDataTable& sentData_;
    const Clock& clock_;
    bool running_ = false;
    std::chrono::steady_clock::time_point lastCleanup_{}; // of killed writers' temporary files
};

} // namespace quillory
