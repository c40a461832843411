#pragma once

#include "channels/QueryExchange.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quillory {

// The text received on one TCP connection, joined from its pieces byte for byte (zero bytes
// included), until the end marker arrives or the text grows past the limit. A text whose end
// marker ends beyond the limit is too large as well.
class TcpRequestText {
public:
    enum class State { Collecting, EndMarkerSeen, TooLarge };

    explicit TcpRequestText(std::size_t limit = kMaxTcpFrameBytes) : limit_(limit) {}

    // Appends a piece and returns the new state; pieces after the collecting state are ignored.
    State append(std::string_view piece);
    // Frees the text once the exchange has taken what it needs; the state stays.
    void release() { std::string().swap(text_); }

    State state() const { return state_; }
    const std::string& text() const { return text_; }

private:
    std::size_t limit_;
    std::string text_;
    State state_ = State::Collecting;
};

} // namespace quillory
