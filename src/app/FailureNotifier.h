#pragma once

#include "app/CycleFault.h"
#include "channels/NetworkShareCycle.h"

#include <optional>
#include <string>

namespace quillory {

// Decides when the tray tells the user that cycles fail (the chart list or the practice could not
// be read, charts not delivered or not recorded, a cycle that could not run): once, saying what
// to check and then the log's text, and not again until a cycle has delivered and recorded
// everything it collected.
class FailureNotifier {
public:
    // The text to show after this cycle, if any. resultFolderMissing: NetworkResult names no
    // existing folder now.
    std::optional<std::string> afterCycle(const CycleSummary& summary,
                                          bool resultFolderMissing = false);
    // The text to show for a failure a channel reported, if any.
    std::optional<std::string> afterChannelFailure(const std::string& message);
    // The channels were started afresh (Setup): the next failure is news again.
    void reset() { shown_ = false; }

private:
    std::optional<std::string> once(const std::string& text);
    bool shown_ = false;
};

} // namespace quillory
