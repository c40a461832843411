#pragma once

#include <chrono>

namespace quillory {

// Tells a hung-up serial line from a read that merely came back empty. Qt reports both as a read
// error (or as a resource error, whatever stale system error it finds), and a read comes back
// empty whenever another program reading the same tty took the bytes first. A hung-up line fails
// every read, at once and for good; so the line counts as hung up only once failed reads have
// gone on for the grace period, with no data and no pause between them.
class SerialHangUpWatch {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kGrace{1000};
    // Failed reads further apart than this are separate events, not one hang-up: a hung-up line
    // fails again as soon as the event loop asks.
    static constexpr std::chrono::milliseconds kPause{250};

    // A read failed or came back empty; true when the line is to be taken as hung up.
    bool readFailed(Clock::time_point now);
    void dataArrived() { failing_ = false; }

private:
    bool failing_ = false;
    Clock::time_point since_;
    Clock::time_point last_;
};

} // namespace quillory
