#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillory {

// Decides which of many like events (connections refused, invalid requests) get a log record of
// their own. Anyone who reaches a channel can cause them as often as they like, so a record for
// each would fill the log's disk: a source (a peer's address, a serial line) gets at most one
// record a minute, the first at once and the next, counting what came meanwhile, once its minute
// is over. Only so many sources are followed in a minute (IPv6 gives an attacker plenty); the
// events of the others are counted together.
class RecordThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kInterval{60};
    static constexpr std::size_t kMaxSources = 64;

    // A record that is due: events from source since its last record, or from sources not
    // followed (source empty).
    struct Due {
        std::string source;
        std::size_t events = 0;
        bool operator==(const Due&) const = default;
    };

    // An event from source; true when it is to be recorded now, on its own.
    bool occurred(const std::string& source, Clock::time_point now);
    // The records due at now; each starts a new minute for its source.
    std::vector<Due> due(Clock::time_point now);
    // Every count not recorded yet, due or not, for a channel that stops; nothing is followed
    // afterwards.
    std::vector<Due> rest();
    // Nothing is counted or followed: due() would give nothing from now on.
    bool idle() const { return sources_.empty() && others_ == 0; }

private:
    struct Window {
        Clock::time_point recorded;
        std::size_t unrecorded = 0;
    };
    std::unordered_map<std::string, Window> sources_;
    std::size_t others_ = 0;
    Clock::time_point othersRecorded_{};
};

// Where a channel's throttles take the time from, and how often the channel looks for records
// that are due. Tests pass their own.
struct ThrottleTiming {
    std::function<RecordThrottle::Clock::time_point()> now = [] {
        return RecordThrottle::Clock::now();
    };
    std::chrono::milliseconds tick{5000};
};

} // namespace quillory
