// The index's sealing: every entry is found, equal hashes come in slot order, whatever order
// the entries were added in and however they crowd into buckets.
#include "platform/ads/KeyIndex.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace quillory::ads {
namespace {

struct Case {
    const char* name;
    std::size_t entries;
    std::size_t distinctHashes; // 0: one per entry
    bool shuffled;
};

TEST(AdsKeyIndex, SealedIndexFindsEveryEntryInSlotOrder) {
    const Case cases[] = {
        {"empty", 0, 0, false},
        {"one", 1, 0, false},
        {"distinct, slot order", 5000, 0, false},
        {"distinct, shuffled", 5000, 0, true},
        {"most records share a key", 5000, 3, true},
        {"every record shares a key", 300, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(42);
        std::vector<std::uint64_t> hashes(c.distinctHashes ? c.distinctHashes : c.entries);
        for (auto& hash : hashes)
            hash = random();
        std::vector<std::uint32_t> slots(c.entries);
        for (std::uint32_t slot = 0; slot < c.entries; ++slot)
            slots[slot] = slot;
        if (c.shuffled)
            std::shuffle(slots.begin(), slots.end(), random);
        const auto hashOf = [&](std::uint32_t slot) { return hashes[slot % hashes.size()]; };

        KeyIndex index;
        for (const std::uint32_t slot : slots)
            index.add(hashOf(slot), slot);
        index.seal();

        std::size_t found = 0;
        for (const std::uint64_t hash : hashes) {
            const auto candidates = index.candidates(hash);
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                // Copied out: the entries are packed, and a check takes its values by reference.
                const std::uint64_t candidateHash = candidates[i].hash;
                const std::uint32_t slot = candidates[i].slot;
                EXPECT_EQ(candidateHash, hash);
                EXPECT_EQ(hashOf(slot), hash);
                if (i > 0) {
                    const std::uint32_t previousSlot = candidates[i - 1].slot;
                    EXPECT_LT(previousSlot, slot);
                }
            }
            found += candidates.size();
        }
        EXPECT_EQ(found, c.entries);
        EXPECT_TRUE(index.candidates(0x0123456789abcdefULL).empty());
    }
}

} // namespace
} // namespace quillory::ads
