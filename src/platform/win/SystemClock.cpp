/*
 * Reads the wall-clock time in the local zone and gives its fields, down to milliseconds,
 * unchanged.
 */
#include "platform/time/SystemClock.h"

#include <windows.h>

namespace quillory::platform {

LocalDateTime SystemClock::now() const {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return {local.wYear,   local.wMonth,  local.wDay,         local.wHour,
            local.wMinute, local.wSecond, local.wMilliseconds};
}

} // namespace quillory::platform
