#include "platform/time/SystemClock.h"

#include <algorithm>
#include <ctime>

namespace quillory::platform {

LocalDateTime SystemClock::now() const {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // A zone that counts leap seconds may name second 60, which LocalDateTime does not know.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            std::min(local.tm_sec, 59),
            int(now.tv_nsec / 1'000'000)};
}

} // namespace quillory::platform
