/*
 * Per-address bookkeeping for refused connections: refused() lets an address's first refusal
 * through and counts later ones, and due() returns the counts whose minute has passed.
 */
#include "channels/RefusalThrottle.h"

namespace quillory {

bool RefusalThrottle::refused(const std::string& address, Clock::time_point now) {
    if (const auto it = addresses_.find(address); it != addresses_.end()) {
        ++it->second.unrecorded;
        return false;
    }
    // Once kMaxAddresses are followed, refusals from new addresses are added to others_ and
    // reported with an empty address.
    if (addresses_.size() >= kMaxAddresses) {
        ++others_;
        return false;
    }
    addresses_.emplace(address, Window{now, 0});
    return true;
}

std::vector<RefusalThrottle::Due> RefusalThrottle::due(Clock::time_point now) {
    std::vector<Due> records;
    for (auto it = addresses_.begin(); it != addresses_.end();) {
        Window& window = it->second;
        if (now - window.recorded < kInterval) {
            ++it;
        } else if (window.unrecorded == 0) {
            it = addresses_.erase(it); // quiet for a minute: its next connection is news again
        } else {
            records.push_back({it->first, window.unrecorded});
            window = {now, 0};
            ++it;
        }
    }
    // The pooled count has its own minute, measured from othersRecorded_.
    if (others_ > 0 && now - othersRecorded_ >= kInterval) {
        records.push_back({{}, others_});
        others_ = 0;
        othersRecorded_ = now;
    }
    return records;
}

} // namespace quillory
