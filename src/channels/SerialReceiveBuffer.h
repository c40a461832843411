#pragma once

#include "channels/QueryExchange.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// The characters gathered from the serial line. A frame runs from a start byte to the next end
// marker. The start byte never occurs inside a message, so one that arrives before the end marker
// begins a new frame: the unfinished frame in front of it, cut off on the line or a stray start
// byte, must not merge with the query that follows. Bytes outside any frame are dropped once a
// start byte arrives; a stale end marker in them would otherwise turn the next frame into an
// empty one.
class SerialReceiveBuffer {
public:
    struct Event {
        enum class Kind { Frame, Invalid };
        Kind kind;
        // Frame: from the start byte to the end marker, both included; no other start byte.
        // Invalid: text dropped as an invalid request: an unfinished frame that the next start
        // byte cut off (unless it was line noise), or whatever grew past the limit.
        std::string text;
    };

    explicit SerialReceiveBuffer(std::size_t limit = kMaxRequestBytes) : limit_(limit) {}

    std::vector<Event> append(std::string_view bytes);

    const std::string& pending() const { return buffer_; }

private:
    void takeFrames(std::size_t start, std::size_t scan, std::vector<Event>& events);
    void bound(std::vector<Event>& events);

    std::size_t limit_;
    std::string buffer_;
    // buffer_ starts with a start byte and holds no other; else it holds none at all.
    bool inFrame_ = false;
};

} // namespace quillory
