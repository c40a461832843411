#pragma once

#include "core/LocalDateTime.h"

namespace quillory {

// The source of "now"; tests replace it to get fixed time stamps. The workstation's clock is
// platform::SystemClock (platform/time/SystemClock.h).
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// Always answers the time it was given.
class FixedClock : public Clock {
public:
    explicit FixedClock(LocalDateTime time) : time_(time) {}
    LocalDateTime now() const override { return time_; }
    void set(LocalDateTime time) { time_ = time; }

private:
    LocalDateTime time_;
};

} // namespace quillory
