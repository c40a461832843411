#include "practice/ControlIdSequence.h"

#include "platform/files/FileLookup.h"

#include <algorithm>
#include <map>
#include <memory>

namespace quillory {

ControlIdSequence::ControlIdSequence(std::string markPath) : mark_(std::move(markPath)) {}

LocalDateTime ControlIdSequence::next(const LocalDateTime& builtAt) {
    const std::lock_guard lock(mutex_);
    LocalDateTime id = std::max(builtAt, last_.plusOneMillisecond());
    if (mark_ && reservedUpTo_ < id) {
        const ControlIdMark::Block block = mark_->reserve(id, kBlockIds);
        id = block.first;
        reservedUpTo_ = block.last;
    }
    last_ = id;
    return id;
}

ControlIdSequence& ControlIdSequence::besideSettings(const std::string& settingsPath) {
    static std::mutex mutex;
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
