#include "channels/FirstRunBatch.h"

namespace quillory {

bool FirstRunBatch::add(const std::string& chart, std::string_view message) {
    if (!charts_.insert(chart).second)
        return false;
    entries_.push_back({chart, content_.size(), message.size()});
    content_.append(message);
    return true;
}

} // namespace quillory
