/*
 * Turns a CycleSummary into output and an exit code. A skipped cycle or a cycle-level error is a
 * single line on err and code 1. Otherwise one summary line goes to out, then warnings and failure
 * tallies go to err. Only some tallies set code 1.
 */
#include "cli/CycleReport.h"

#include "cli/CommandLine.h"

#include <cstdio>

namespace quillory::cli {

namespace {

void printSummary(std::ostream& out, const CycleSummary& s) {
    char seconds[32];
    // snprintf fixes two decimals, so 1.5 seconds prints as 1.50, whatever precision the stream
    // has been given.
    std::snprintf(seconds, sizeof seconds, "%.2f", s.seconds);
    out << "charts collected " << s.collected << ", messages written " << s.written
        << ", unchanged " << s.unchanged << ", failed " << s.failed() << ", seconds " << seconds;
    if (s.stopped)
        out << " (stopped)";
    // std::endl flushes, so the summary appears at once even when out is a pipe or file.
    out << std::endl;
}

void printFailure(std::ostream& err, const std::string& prefix, const char* what,
                  const FailureTally& tally) {
    // A zero tally prints nothing. Otherwise the count and the first reason go on one line, e.g.
    // "3 chart(s) could not be delivered; the first: ...".
    if (tally.count > 0)
        err << prefix << tally.count << " " << what << "; the first: " << tally.firstReason << "\n";
}

} // namespace

int reportCycle(const CycleSummary& summary, std::ostream& out, std::ostream& err,
                const std::string& prefix) {
    // A skipped cycle is checked before cycleError and prints no summary at all.
    if (summary.skipped) {
        err << prefix << "another cycle is running\n";
        return Failure;
    }
    if (!summary.cycleError.empty()) {
        err << prefix << summary.cycleError << "\n";
        return Failure;
    }
    printSummary(out, summary);
    // Not keeping the last-cycle file is only a warning; it does not change the exit code.
    if (summary.lastCycleNotKept)
        err << prefix << "the last-cycle file for status could not be written\n";
    if (summary.listFailed)
        err << prefix << "collecting the chart list failed: " << summary.listError << "\n";
    printFailure(err, prefix, "chart(s) kept back, the practice could not be read",
                 summary.notRead);
    printFailure(err, prefix, "chart(s) could not be delivered", summary.notDelivered);
    printFailure(err, prefix, "record(s) could not be written", summary.notRecorded);
    printFailure(err, prefix, "chart(s) could not be built", summary.notBuilt);
    printFailure(err, prefix, "chart number(s) cannot name a file", summary.badName);
    // notBuilt and badName are printed above but are left out here, so they alone still end with
    // Success.
    const bool failed = summary.listFailed || summary.notDelivered.count > 0 ||
                        summary.notRead.count > 0 || summary.notRecorded.count > 0;
    return failed ? Failure : Success;
}

} // namespace quillory::cli
