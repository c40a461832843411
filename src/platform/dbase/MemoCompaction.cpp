#include "platform/dbase/MemoCompaction.h"

#include <algorithm>

namespace quillory::dbase {

namespace {

// The free blocks of each gap, with the lowest gap that holds a given number found in logarithmic
// time: a table may have a hundred thousand memos.
class Gaps {
public:
    explicit Gaps(std::size_t count) : size_(1) {
        while (size_ < count)
            size_ *= 2;
        largest_.assign(2 * size_, 0);
    }

    void set(std::size_t gap, std::uint32_t free) {
        std::size_t node = size_ + gap;
        largest_[node] = free;
        for (node /= 2; node > 0; node /= 2)
            largest_[node] = std::max(largest_[2 * node], largest_[2 * node + 1]);
    }

    // The lowest gap at or below last with at least blocks free; npos when there is none.
    std::size_t lowest(std::uint32_t blocks, std::size_t last) const {
        return lowest(1, 0, size_, blocks, last);
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::size_t lowest(std::size_t node, std::size_t from, std::size_t to, std::uint32_t blocks,
                       std::size_t last) const {
        if (from > last || largest_[node] < blocks)
            return npos;
        if (to - from == 1)
            return from;
        const std::size_t middle = (from + to) / 2;
        const std::size_t left = lowest(2 * node, from, middle, blocks, last);
        return left != npos ? left : lowest(2 * node + 1, middle, to, blocks, last);
    }

    std::size_t size_;
    std::vector<std::uint32_t> largest_; // a binary tree over the gaps: the most free below a node
};

} // namespace

CompactionPlan planCompaction(std::span<const MemoExtent> memos, std::uint32_t first) {
    CompactionPlan plan;
    plan.end = first;
    if (memos.empty())
        return plan;
    // Gap i lies right below memo i.
    Gaps gaps(memos.size());
    std::vector<std::uint32_t> freeFrom(memos.size());
    std::uint32_t previousEnd = first;
    for (std::size_t i = 0; i < memos.size(); ++i) {
        freeFrom[i] = previousEnd;
        gaps.set(i, memos[i].block - previousEnd);
        previousEnd = memos[i].block + memos[i].blocks;
    }
    for (std::size_t i = memos.size(); i-- > 0;) {
        const MemoExtent& memo = memos[i];
        const std::size_t gap = gaps.lowest(memo.blocks, i);
        if (gap == Gaps::npos) {
            plan.end = std::max(plan.end, memo.block + memo.blocks);
            break;
        }
        plan.moves.push_back({i, freeFrom[gap]});
        freeFrom[gap] += memo.blocks;
        gaps.set(gap, memos[gap].block - freeFrom[gap]);
        plan.end = std::max(plan.end, freeFrom[gap]);
    }
    return plan;
}

} // namespace quillory::dbase
