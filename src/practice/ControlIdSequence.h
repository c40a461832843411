#pragma once

#include "core/LocalDateTime.h"

#include <mutex>

namespace quillory {

// Message control IDs (MSH-10) are time stamps to the millisecond. Many messages are built within
// one millisecond, and a receiver may drop a message whose control ID it has seen before as a
// duplicate, so each ID handed out is later than the one before. Thread-safe.
class ControlIdSequence {
public:
    // The later of builtAt and the previous ID plus one millisecond.
    LocalDateTime next(const LocalDateTime& builtAt);

    // The sequence the program's message builders share, so IDs never repeat within the process.
    static ControlIdSequence& processWide();

private:
    std::mutex mutex_;
    LocalDateTime last_; // zero before the first ID
};

} // namespace quillory
