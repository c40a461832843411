#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillory::dbase {

// Where the memos of a memo file go when the blocks between them are given back. Each memo, from
// the last one down, moves into the lowest gap below it that holds it; the first one that fits
// nowhere stays, and so does every memo below it, since moving those would not shorten the file.
// A memo never moves into the blocks that another one leaves in the same pass: that memo's record
// still points there until every copy is written.
struct MemoExtent {
    std::uint32_t block = 0;  // the memo's first block
    std::uint32_t blocks = 0; // how many it takes, its block header included
};

struct MemoMove {
    std::size_t memo; // index into the extents planned for
    std::uint32_t to; // its new first block
    bool operator==(const MemoMove&) const = default;
};

struct CompactionPlan {
    std::vector<MemoMove> moves;
    std::uint32_t end = 0; // the block after the last memo once they have moved
};

// memos are sorted by block, do not overlap, and start at or after first (the first block after
// the file header).
CompactionPlan planCompaction(std::span<const MemoExtent> memos, std::uint32_t first);

} // namespace quillory::dbase
