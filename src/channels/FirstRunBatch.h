#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillory {

// The messages of a first run, kept in chart-list order until the one file that holds them all
// is in place; only then are they recorded as sent.
class FirstRunBatch {
public:
    // Room for this many charts; the content's room follows once a few messages show their size.
    void expect(std::size_t charts);
    // False when chart is already in the batch (a chart list that names it twice).
    bool add(const std::string& chart, std::string_view message);
    bool empty() const { return entries_.empty(); }
    // The file's content: every message, back to back.
    const std::string& content() const { return content_; }

    struct Entry {
        std::string chart;
        std::size_t offset, size;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    std::string_view message(const Entry& entry) const {
        return std::string_view(content_).substr(entry.offset, entry.size);
    }

private:
    std::string content_;
    std::vector<Entry> entries_;
    std::unordered_set<std::string> charts_;
    std::size_t expected_ = 0;
};

} // namespace quillory
