#include "channels/SerialHangUpWatch.h"

namespace quillory {

bool SerialHangUpWatch::readFailed(Clock::time_point now) {
    if (!failing_ || now - last_ > kPause) {
        failing_ = true;
        since_ = now;
    }
    last_ = now;
    return now - since_ >= kGrace;
}

} // namespace quillory
