#include "app/FailureNotifier.h"

namespace quillory {

std::optional<std::string> FailureNotifier::afterCycle(const CycleSummary& summary) {
    if (summary.listFailed)
        return once(summary.listError);
    if (!summary.cycleError.empty())
        return once(summary.cycleError);
    for (const FailureTally* tally :
         {&summary.notRead, &summary.notDelivered, &summary.notRecorded})
        if (tally->count > 0)
            return once(tally->firstReason);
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
