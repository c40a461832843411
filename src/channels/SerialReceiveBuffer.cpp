#include "channels/SerialReceiveBuffer.h"

#include "channels/Hl7Text.h"

#include <algorithm>

namespace quillory {

namespace {

constexpr std::size_t npos = std::string::npos;

// An unfinished frame that holds nothing but its start byte and blanks, line breaks or zero bytes
// is line noise (a stray start byte, an idle or resetting line), not a request: it is dropped
// without a record, so that noise does not fill the log.
bool isLineNoise(std::string_view unfinished) {
    return unfinished.find_first_not_of(std::string_view(" \t\r\n\0", 5), 1) == npos;
}

} // namespace

std::vector<SerialReceiveBuffer::Event> SerialReceiveBuffer::append(std::string_view bytes) {
    std::vector<Event> events;
    const std::size_t old = buffer_.size();
    buffer_.append(bytes);
    if (inFrame_) {
        // An end marker may straddle the previous read; no start byte lies in the old text.
        const std::size_t overlap = kFrameEnd.size() - 1;
        takeFrames(0, std::max<std::size_t>(1, old > overlap ? old - overlap : 0), events);
    } else if (const std::size_t start = buffer_.find(kFrameStart, old); start != npos) {
        inFrame_ = true;
        takeFrames(start, start + 1, events);
    }
    bound(events);
    return events;
}

void SerialReceiveBuffer::takeFrames(std::size_t start, std::size_t scan,
                                     std::vector<Event>& events) {
    // Frames are cut out by position and the buffer shortened once, so a large read holding many
    // frames costs no more than its length. The end marker holds no start byte, so whichever of
    // the two comes first after a frame's start decides how that frame ends.
    std::size_t end = buffer_.find(kFrameEnd, scan);
    std::size_t next = buffer_.find(kFrameStart, scan);
    for (;;) {
        if (end < next) {
            const std::size_t after = end + kFrameEnd.size();
            events.push_back({Event::Kind::Frame, buffer_.substr(start, after - start)});
        } else if (next != npos) {
            const std::string_view unfinished =
                std::string_view(buffer_).substr(start, next - start);
            if (!isLineNoise(unfinished))
                events.push_back({Event::Kind::Invalid, std::string(unfinished)});
        } else {
            break;
        }
        if (next == npos) { // what followed the last frame belongs to no frame
            buffer_.clear();
            inFrame_ = false;
            return;
        }
        start = next;
        next = buffer_.find(kFrameStart, start + 1);
        if (end < start)
            end = buffer_.find(kFrameEnd, start + 1);
    }
    buffer_.erase(0, start);
}

void SerialReceiveBuffer::bound(std::vector<Event>& events) {
    if (buffer_.size() <= limit_)
        return;
    events.push_back({Event::Kind::Invalid, std::move(buffer_)});
    buffer_.clear();
    inFrame_ = false;
}

} // namespace quillory
