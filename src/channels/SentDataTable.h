#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// What the network-share cycle remembers of each chart it wrote: the whole message, keyed by
// the chart number exactly as the chart list gave it. Failures throw quillory::Error.
class SentDataTable {
public:
    virtual ~SentDataTable() = default;
    virtual bool isEmpty() = 0;
    // The message last written for chart (exact, case-sensitive match), if any.
    virtual std::optional<std::string> find(const std::string& chart) = 0;
    struct SentMessage {
        std::string_view chart, message;
    };
    // Replaces the message of each chart, or adds a record for it, in one go; a chart named twice
    // keeps its last message.
    virtual void storeAll(const std::vector<SentMessage>& sent) = 0;
    void store(std::string_view chart, std::string_view message) { storeAll({{chart, message}}); }
    // Forgets every chart, so that the next cycle is a first run.
    virtual void clear() = 0;
};

} // namespace quillory
