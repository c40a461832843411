#pragma once

#include "core/LocalDateTime.h"
#include "practice/ControlIdMark.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace quillory {

// Message control IDs (MSH-10) are time stamps to the millisecond. Many messages are built within
// one millisecond, and a receiver may drop a message whose control ID it has seen before as a
// duplicate, so each ID handed out is later than the one before. IDs run ahead of the clock when
// messages come faster than one a millisecond, so a program started right after another one, or
// running beside it, would repeat its IDs: a sequence with a mark file hands out only IDs that it
// reserved there, in blocks, and each block starts after the mark. IDs reserved and not handed
// out are lost when the program ends, and the next program starts after them, so a block is no
// larger than the work needs: the IDs the caller expects, or else one ID, doubled at each refill
// while IDs are taken faster than the clock moves. Thread-safe.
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

    // Tells the sequence that about count IDs are wanted next (one per chart of a cycle), so that
    // they are reserved in few blocks.
    void expect(std::size_t count);

    // The sequence that the message builders of this process share for the tables beside
    // settingsPath, with its mark file markPathBeside(settingsPath).
    static ControlIdSequence& besideSettings(const std::string& settingsPath);
    static std::string markPathBeside(const std::string& settingsPath);

    // The most IDs reserved at a time, one write of the mark file each: a second of IDs.
    static constexpr int kMaxBlockIds = 1000;

private:
    int blockSize(const LocalDateTime& builtAt);

    std::mutex mutex_;
    std::optional<ControlIdMark> mark_;
    LocalDateTime last_;         // zero before the first ID
    LocalDateTime reservedUpTo_; // the last ID of the block reserved; zero before the first
    std::size_t expected_ = 0;   // IDs the caller still expects to take
    int refill_ = 1;             // the size of the last block reserved without an expectation
};

} // namespace quillory
