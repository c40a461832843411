#include "practice/ControlIdSequence.h"

#include <algorithm>

namespace quillory {

LocalDateTime ControlIdSequence::next(const LocalDateTime& builtAt) {
    const std::lock_guard lock(mutex_);
    last_ = std::max(builtAt, last_.plusOneMillisecond());
    return last_;
}

ControlIdSequence& ControlIdSequence::processWide() {
    static ControlIdSequence sequence;
    return sequence;
}

} // namespace quillory
