/*
 * Checks the plan for compacting a memo file. Each case gives memo extents as start block and
 * length, the moves expected as memo index and new start, in the order they are made, and the end
 * of the used blocks.
 */
#include "platform/dbase/MemoCompaction.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillory::dbase {

void PrintTo(const MemoMove& move, std::ostream* out) {
    *out << "memo " << move.memo << " to " << move.to;
}

namespace {

TEST(MemoCompaction, MovesTheLastMemosDownIntoTheLowestGapsThatHoldThem) {
    constexpr std::uint32_t first = 8;
    struct Case {
        const char* name;
        std::vector<MemoExtent> memos;
        std::vector<MemoMove> moves;
        std::uint32_t end;
    };
    // In the third case memo 2 (3 blocks) skips the 2-block gap at 8 and goes to 12, memo 1
    // follows at 15, and memo 0 drops to 8, so the end is 15 + 4 = 19.
    const Case cases[] = {
        {"no memo", {}, {}, first},
        {"no gap", {{8, 2}, {10, 3}}, {}, 13},
        {"the lowest gap first", {{10, 2}, {30, 4}, {40, 3}}, {{2, 12}, {1, 15}, {0, 8}}, 19},
        {"a memo that fits nowhere stays, and all below it",
         {{8, 2}, {20, 10}, {40, 3}},
         {{2, 10}},
         30},
        {"never up into blocks that a memo above leaves",
         {{8, 2}, {12, 4}, {100, 2}},
         {{2, 10}},
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompactionPlan plan = planCompaction(c.memos, first);
        EXPECT_EQ(plan.moves, c.moves);
        EXPECT_EQ(plan.end, c.end);
    }
}

} // namespace
} // namespace quillory::dbase
