#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quillory {

struct CycleSummary;

// What the last network-share cycle on a set of tables did, kept beside them for
// `quillory-cli status`: the log cannot tell it, since unchanged charts and cycles that found
// nothing leave no record there.
struct LastCycle {
    std::string started; // "yyyy-mm-dd hh:nn:ss", local time
    std::size_t collected = 0, written = 0, unchanged = 0, failed = 0;
    bool ok = true; // false when charts wait for the next cycle or the list failed
    bool stopped = false;
    std::string problem; // the first failure's text; empty when none

    static LastCycle of(const CycleSummary& summary, std::string started);
};

class LastCycleFile {
public:
    static std::string pathBeside(const std::string& settingsPath);
    // Replaces the file whole (a reader sees the old or the new one). False when it could not.
    static bool write(const std::string& settingsPath, const LastCycle& cycle);
    // Nothing when no cycle has written it yet; throws quillory::Error when it cannot be read.
    static std::optional<LastCycle> read(const std::string& settingsPath);
};

} // namespace quillory
