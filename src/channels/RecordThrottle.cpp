/*
 * Keeps, for each followed source, when its last record went out and how many events came since.
 * occurred() lets a new source's first event through and counts later ones. due() hands back the
 * counts whose minute is over, and rest() empties everything when a channel stops.
 */
#include "channels/RecordThrottle.h"

namespace quillory {

bool RecordThrottle::occurred(const std::string& source, Clock::time_point now) {
    if (const auto it = sources_.find(source); it != sources_.end()) {
        ++it->second.unrecorded;
        return false;
    }
    // A new source beyond kMaxSources is not followed: its events are added to others_, which is
    // reported with an empty source.
    if (sources_.size() >= kMaxSources) {
        ++others_;
        return false;
    }
    sources_.emplace(source, Window{now, 0});
    return true;
}

std::vector<RecordThrottle::Due> RecordThrottle::due(Clock::time_point now) {
    std::vector<Due> records;
    for (auto it = sources_.begin(); it != sources_.end();) {
        Window& window = it->second;
        // Example: a source recorded at t=0 with 3 events since gives {source, 3} at t=60s, and
        // its new window starts at 60s.
        if (now - window.recorded < kInterval) {
            ++it;
        } else if (window.unrecorded == 0) {
            it = sources_.erase(it); // quiet for a minute: its next event is news again
        } else {
            records.push_back({it->first, window.unrecorded});
            window = {now, 0};
            ++it;
        }
    }
    if (others_ > 0 && now - othersRecorded_ >= kInterval) {
        records.push_back({{}, others_});
        others_ = 0;
        othersRecorded_ = now;
    }
    return records;
}

std::vector<RecordThrottle::Due> RecordThrottle::rest() {
    std::vector<Due> records;
    for (const auto& [source, window] : sources_) {
        if (window.unrecorded > 0)
            records.push_back({source, window.unrecorded});
    }
    if (others_ > 0)
        records.push_back({{}, others_});
    sources_.clear();
    others_ = 0;
    return records;
}

} // namespace quillory
