#pragma once

#include "core/Clock.h"

namespace quillory::platform {

// The workstation's local time, to the millisecond.
class SystemClock : public Clock {
public:
    LocalDateTime now() const override;
};

// The one SystemClock that the program's objects share by default.
const Clock& systemClock();

} // namespace quillory::platform
