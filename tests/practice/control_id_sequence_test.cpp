/*
 * Tests how ControlIdSequence::next turns a build time into a message control ID. It returns the
 * build time itself unless the previous ID already reached it; otherwise it returns one
 * millisecond past the previous ID. Each step runs on the same sequence, so every expectation
 * depends on the steps before it. A second test has threads share one sequence and checks that no
 * ID repeats.
 */
#include "practice/ControlIdSequence.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace quillory {
namespace {

TEST(ControlIdSequence, TakesTheBuildTimeUnlessThePreviousIdReachedIt) {
    struct Step {
        LocalDateTime builtAt, id;
    };
    // The last two steps show the one-millisecond carry rolling through every field: 2011-12-31
    // 23:59:59.999 taken twice becomes 2012-01-01 00:00:00.000.
    const Step steps[] = {
        {{2011, 10, 18, 15, 30, 45, 123}, {2011, 10, 18, 15, 30, 45, 123}},
        {{2011, 10, 18, 15, 30, 45, 123}, {2011, 10, 18, 15, 30, 45, 124}}, // same millisecond
        {{2011, 10, 18, 15, 30, 45, 123}, {2011, 10, 18, 15, 30, 45, 125}},
        {{2011, 10, 18, 15, 30, 45, 200}, {2011, 10, 18, 15, 30, 45, 200}}, // time went on
        {{2011, 10, 18, 14, 0, 0, 0}, {2011, 10, 18, 15, 30, 45, 201}},     // clock set back
        {{2011, 12, 31, 23, 59, 59, 999}, {2011, 12, 31, 23, 59, 59, 999}},
        {{2011, 12, 31, 23, 59, 59, 999}, {2012, 1, 1, 0, 0, 0, 0}},
    };
    ControlIdSequence sequence;
    for (const Step& s : steps)
        EXPECT_EQ(sequence.next(s.builtAt), s.id) << s.id.toSqlText() << "." << s.id.msec;
}

TEST(ControlIdSequence, ThreadsSharingItNeverGetTheSameId) {
    constexpr int kThreads = 4, kEach = 10000;
    const LocalDateTime builtAt{2011, 10, 18, 15, 30, 45, 123};
    ControlIdSequence sequence;
    std::vector<std::vector<LocalDateTime>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                ids[t].push_back(sequence.next(builtAt));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<LocalDateTime> distinct;
    for (const auto& some : ids)
        distinct.insert(some.begin(), some.end());
    // Every thread passes the same build time, so all 40000 IDs after the first come from the
    // carry, and a set of that size means none repeated.
    EXPECT_EQ(distinct.size(), std::size_t(kThreads * kEach));
}

} // namespace
} // namespace quillory
