// The key index of our own tables: the first record of a key wins, through growth and after
// clearing; keys that share a prefix or differ in length stay apart.
#include "platform/dbase/KeyIndex.h"

#include <gtest/gtest.h>
#include <string>

namespace quillory::dbase {
namespace {

TEST(DbaseKeyIndex, FirstRecordOfEachKeyIsFoundThroughGrowthAndClearing) {
    KeyIndex index;
    EXPECT_FALSE(index.find("A"));
    // Every key twice, the second time with a later record; plus prefixes and the empty key.
    const int keys = 5000;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < keys; ++k)
            index.add("CHART" + std::to_string(k), std::uint32_t(round * keys + k));
    }
    index.add("", 99999);
    index.add("CHART", 88888);
    for (int k = 0; k < keys; k += 7)
        EXPECT_EQ(index.find("CHART" + std::to_string(k)), std::uint32_t(k)) << k;
    EXPECT_EQ(index.find(""), 99999u);
    EXPECT_EQ(index.find("CHART"), 88888u);
    EXPECT_FALSE(index.find("CHART5000"));
    EXPECT_FALSE(index.find("CHART1 "));

    index.setCovered(10001);
    index.clear();
    EXPECT_EQ(index.covered(), 0u);
    EXPECT_FALSE(index.find("CHART1"));
    index.add("CHART1", 7);
    EXPECT_EQ(index.find("CHART1"), 7u);
}

} // namespace
} // namespace quillory::dbase
