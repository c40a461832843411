#include "app/FailureNotifier.h"

namespace quillory {

std::optional<std::string> FailureNotifier::afterCycle(const CycleSummary& summary) {
    if (summary.listFailed)
        return once(summary.listError);
    if (summary.notDelivered.count > 0)
        return once(summary.notDelivered.firstReason);
    if (!summary.stopped && !summary.skipped && summary.cycleError.empty())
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
