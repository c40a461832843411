#include "channels/FirstRunBatch.h"

namespace quillory {

namespace {
// Messages looked at before the content's room is set from their average size.
constexpr std::size_t kSample = 256;
} // namespace

void FirstRunBatch::expect(std::size_t charts) {
    expected_ = charts;
    entries_.reserve(charts);
    charts_.reserve(charts);
}

bool FirstRunBatch::add(const std::string& chart, std::string_view message) {
    if (!charts_.insert(chart).second)
        return false;
    // Growing by doubling would copy the content again and again, and fault in fresh memory each
    // time; room a little above the estimate is only address space until it is written.
    if (entries_.size() == kSample && expected_ > kSample)
        content_.reserve(content_.size() / kSample * expected_ / 8 * 9);
    entries_.push_back({chart, content_.size(), message.size()});
    content_.append(message);
    return true;
}

} // namespace quillory
