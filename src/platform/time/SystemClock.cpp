/*
 * Hands every caller the same SystemClock, which is built on first use.
 */
#include "platform/time/SystemClock.h"

namespace quillory::platform {

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

} // namespace quillory::platform
