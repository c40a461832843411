#pragma once

#include "core/LocalDateTime.h"
#include "practice/ControlIdMark.h"

#include <mutex>
#include <optional>
#include <string>

namespace quillory {

// Message control IDs (MSH-10) are time stamps to the millisecond. Many messages are built within
// one millisecond, and a receiver may drop a message whose control ID it has seen before as a
// duplicate, so each ID handed out is later than the one before. IDs run ahead of the clock when
// messages come faster than one a millisecond, so a program started right after another one, or
// running beside it, would repeat its IDs: a sequence with a mark file hands out only IDs that it
// reserved there, in blocks, and each block starts after the mark. Thread-safe.
class ControlIdSequence {
public:
    // IDs kept in memory only: they do not repeat within this object.
    ControlIdSequence() = default;
    // IDs reserved in the mark file at markPath (see ControlIdMark).
    explicit ControlIdSequence(std::string markPath);
    ControlIdSequence(const ControlIdSequence&) = delete;
    ControlIdSequence& operator=(const ControlIdSequence&) = delete;

    // The later of builtAt and the previous ID plus one millisecond; with a mark file, later than
    // the mark found there too. Throws quillory::Error naming the mark file when it cannot be
    // created, read, locked or written, or holds no mark.
    LocalDateTime next(const LocalDateTime& builtAt);

    // The sequence that the message builders of this process share for the tables beside
    // settingsPath, with its mark file markPathBeside(settingsPath).
    static ControlIdSequence& besideSettings(const std::string& settingsPath);
    static std::string markPathBeside(const std::string& settingsPath);

    // IDs reserved at a time, one write of the mark file each: a second of IDs.
    static constexpr int kBlockIds = 1000;

private:
    std::mutex mutex_;
    std::optional<ControlIdMark> mark_;
    LocalDateTime last_;         // zero before the first ID
    LocalDateTime reservedUpTo_; // the last ID of the block reserved; zero before the first
};

} // namespace quillory
