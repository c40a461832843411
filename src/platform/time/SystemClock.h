#pragma once

#include "core/Clock.h"

namespace quillory::platform {

// The workstation's local time, to the millisecond.
class SystemClock : public Clock {
public:
    LocalDateTime now() const override;
};

} // namespace quillory::platform
