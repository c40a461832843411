#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillory {

// Decides which connections that the TCP channel refused get a log record. Anyone who reaches the
// port can connect as often as they like, so a record per connection would fill the log's disk:
// an address gets at most one record a minute, the first at once and the next, counting what
// came meanwhile, once its minute is over. Only so many addresses are followed in a minute (IPv6
// gives an attacker plenty); the connections of the others are counted together.
class RefusalThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kInterval{60};
    static constexpr std::size_t kMaxAddresses = 64;

    // A record that is due: connections refused from address since its last record, or from
    // addresses not followed (address empty).
    struct Due {
        std::string address;
        std::size_t connections = 0;
        bool operator==(const Due&) const = default;
    };

    // A connection from address was refused; true when it is to be recorded now, on its own.
    bool refused(const std::string& address, Clock::time_point now);
    // The records due at now; each starts a new minute for its address.
    std::vector<Due> due(Clock::time_point now);
    // Nothing is counted or followed: due() would give nothing from now on.
    bool idle() const { return addresses_.empty() && others_ == 0; }

private:
    struct Window {
        Clock::time_point recorded;
        std::size_t unrecorded = 0;
    };
    std::unordered_map<std::string, Window> addresses_;
    std::size_t others_ = 0;
    Clock::time_point othersRecorded_{};
};

} // namespace quillory
