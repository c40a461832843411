/*
 * Gates tray notices so a run of failures is told once: every text passes through once, which sets
 * shown_. Only a cycle with no failure that was neither stopped nor skipped clears it; reset
 * clears it when channels restart.
 */
#include "app/FailureNotifier.h"

namespace quillory {

std::optional<std::string> FailureNotifier::afterCycle(const CycleSummary& summary,
                                                       bool resultFolderMissing) {
    const CycleFault fault = cycleFault(summary, resultFolderMissing);
    const auto notice = [&](const std::string& reason) {
        return once(cycleFaultNotice(fault, reason));
    };
    // The reason shown is the chart-list error, else the cycle error, else the first nonzero
    // tally's first reason.
    if (summary.listFailed)
        return notice(summary.listError);
    if (!summary.cycleError.empty())
        return notice(summary.cycleError);
    for (const FailureTally* tally :
         {&summary.notRead, &summary.notDelivered, &summary.notRecorded})
        if (tally->count > 0)
            return notice(tally->firstReason);
    // A stopped or skipped cycle proves nothing, so it leaves the gate closed.
    if (!summary.stopped && !summary.skipped)
        shown_ = false;
    return std::nullopt;
}

std::optional<std::string> FailureNotifier::afterChannelFailure(const std::string& message) {
    return once(message);
}

std::optional<std::string> FailureNotifier::once(const std::string& text) {
    if (shown_)
        return std::nullopt;
    shown_ = true;
    return text;
}

} // namespace quillory
