#pragma once

#include <chrono>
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
    std::size_t waiting = 0; // collected but not handled: a stop ended the cycle before them
    bool ok = true;          // false when charts wait for the next cycle or the list failed
    bool stopped = false;
    std::string problem; // the first failure's text; empty when none

    static LastCycle of(const CycleSummary& summary, std::string started);
};

// A cycle that has started and not ended, as it last noted itself: one still running, or one
// that was killed. Its charts not handled are collected again by the next cycle, since only a
// cycle that ends moves the last pull date.
struct CycleUnderWay {
    std::string started;
    std::optional<std::size_t> collected; // nothing while the chart list is read
    std::size_t handled = 0;              // written, unchanged or failed
    std::size_t notHandled() const {
        return collected && *collected > handled ? *collected - handled : 0;
    }
};

class LastCycleFile {
public:
    struct Contents {
        std::optional<LastCycle> last;         // the last cycle that ended
        std::optional<CycleUnderWay> underWay; // one that started after it
    };

    static std::string pathBeside(const std::string& settingsPath);
    // Replaces the file whole (a reader sees the old or the new one), the note of a cycle under
    // way included. False when it could not.
    static bool write(const std::string& settingsPath, const LastCycle& cycle);
    // Nothing when no cycle has ended yet; throws quillory::Error when it cannot be read.
    static std::optional<LastCycle> read(const std::string& settingsPath);
    // Both parts; throws quillory::Error when the file cannot be read.
    static Contents readContents(const std::string& settingsPath);

private:
    friend class CycleUnderWayNote;
    static bool writeContents(const std::string& settingsPath, const Contents& contents);
};

// Notes in the last-cycle file that a cycle has started, and as it goes how far it got, keeping
// what the file says of the cycle before; LastCycleFile::write() at the cycle's end replaces the
// note. A cycle killed leaves it behind.
class CycleUnderWayNote {
public:
    CycleUnderWayNote(std::string settingsPath, std::string started);
    // Notes the counts at once when the chart list has just been collected, and otherwise at most
    // every kEvery: often enough for the helpdesk, rarely enough to cost a cycle nothing.
    void update(const CycleSummary& summary);
    // False when a note could not be written.
    bool kept() const { return kept_; }

    static constexpr std::chrono::seconds kEvery{1};

private:
    void write();

    std::string settingsPath_;
    LastCycleFile::Contents contents_;
    bool kept_ = true;
    std::chrono::steady_clock::time_point notedAt_{};
};

} // namespace quillory
