/*
 * Hands out strictly increasing millisecond control IDs under one mutex. When a mark file is set,
 * it takes IDs only from blocks reserved through ControlIdMark.
 */
#include "practice/ControlIdSequence.h"

#include "platform/files/FileLookup.h"

#include <algorithm>
#include <map>
#include <memory>

namespace quillory {

ControlIdSequence::ControlIdSequence(std::string markPath) : mark_(std::move(markPath)) {}

LocalDateTime ControlIdSequence::next(const LocalDateTime& builtAt) {
    const std::lock_guard lock(mutex_);
    // Example, with no expectation: an ID at .000 reserves a block of 1. A second call in the same
    // millisecond asks for .001, which is past the block. The clock has not passed the block, so
    // the size doubles to 2, covering .001 and .002.
    LocalDateTime id = std::max(builtAt, last_.plusOneMillisecond());
    if (mark_ && reservedUpTo_ < id) {
        const ControlIdMark::Block block = mark_->reserve(id, blockSize(builtAt));
        id = block.first;
        reservedUpTo_ = block.last;
    }
    last_ = id;
    if (expected_ > 0)
        --expected_;
    return id;
}

void ControlIdSequence::expect(std::size_t count) {
    const std::lock_guard lock(mutex_);
    expected_ = count;
}

int ControlIdSequence::blockSize(const LocalDateTime& builtAt) {
    if (expected_ > 0)
        return static_cast<int>(std::min<std::size_t>(expected_, kMaxBlockIds));
    // Once the clock has passed the block, IDs are taken slower than it moves.
    refill_ = builtAt > reservedUpTo_ ? 1 : std::min(2 * refill_, kMaxBlockIds);
    return refill_;
}

ControlIdSequence& ControlIdSequence::besideSettings(const std::string& settingsPath) {
    static std::mutex mutex;
    // Entries are keyed by mark path, so settings paths that share a mark share one object.
    // Entries are never removed, so returned references stay valid.
    static std::map<std::string, std::unique_ptr<ControlIdSequence>> sequences;
    const std::string path = markPathBeside(settingsPath);
    const std::lock_guard lock(mutex);
    std::unique_ptr<ControlIdSequence>& sequence = sequences[path];
    if (!sequence)
        sequence = std::make_unique<ControlIdSequence>(path);
    return *sequence;
}

std::string ControlIdSequence::markPathBeside(const std::string& settingsPath) {
    return platform::fileBeside(settingsPath, "ControlId.mark");
}

} // namespace quillory
