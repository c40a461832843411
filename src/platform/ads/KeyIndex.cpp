/*
 * Builds the sorted lookup structure for KeyIndex and hashes keys for it. Callers add every entry,
 * call seal once, and only then call candidates. seal groups the entries by the top bucketBits_
 * bits of their hash and records in the directory where each bucket's run starts. candidates then
 * searches only the bucket its hash falls in. hashFoldedKey lower-cases ASCII letters before
 * hashing, so keys that differ only in letter case share a hash.
 */
#include "platform/ads/KeyIndex.h"

#include "core/AsciiCase.h"

#include <algorithm>

namespace quillory::ads {
namespace {

inline std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

} // namespace

void KeyIndex::seal() {
    // About two entries a bucket: 2 bytes a record for the directory.
    bucketBits_ = 0;
    // Picks the smallest power-of-two bucket count, up to 2^26, that is at least half the number
    // of entries; for example 1000 entries give 9 bits, or 512 buckets.
    while (bucketBits_ < 26 && (std::size_t(2) << bucketBits_) < entries_.size())
        ++bucketBits_;
    const std::size_t buckets = std::size_t(1) << bucketBits_;
    // Placed by bucket first, counting: a comparison sort of the whole index cost more than the
    // scan that filled it. Then only each bucket's few entries need sorting.
    directory_.assign(buckets + 1, 0);
    // Counts are stored one slot to the right, and the running sum then makes directory_[b] the
    // start of bucket b and directory_[buckets] the total.
    for (const Entry& entry : entries_)
        ++directory_[bucketOf(entry.hash) + 1];
    for (std::size_t bucket = 0; bucket < buckets; ++bucket)
        directory_[bucket + 1] += directory_[bucket];
    std::vector<Entry> placed(entries_.size());
    {
        // next holds each bucket's write position; within a bucket, entries keep their insertion
        // order.
        std::vector<std::uint32_t> next(directory_.begin(), directory_.end() - 1);
        for (const Entry& entry : entries_)
            placed[next[bucketOf(entry.hash)]++] = entry;
    }
    const auto byHashThenSlot = [](const Entry& a, const Entry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.slot < b.slot;
    };
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        const auto first = placed.begin() + directory_[bucket];
        const auto last = placed.begin() + directory_[bucket + 1];
        if (last - first > 1)
            std::sort(first, last, byHashThenSlot);
    }
    entries_ = std::move(placed);
}

// Uses the top bits, so sorting by hash also sorts by bucket. With no bits every hash goes to
// bucket 0, which also avoids a shift by 64.
std::size_t KeyIndex::bucketOf(std::uint64_t hash) const {
    return bucketBits_ == 0 ? 0 : std::size_t(hash >> (64 - bucketBits_));
}

std::span<const KeyIndex::Entry> KeyIndex::candidates(std::uint64_t hash) const {
    if (entries_.empty())
        return {};
    const std::size_t bucket = bucketOf(hash);
    const auto first = std::lower_bound(entries_.begin() + directory_[bucket],
                                        entries_.begin() + directory_[bucket + 1], hash,
                                        [](const Entry& e, std::uint64_t h) { return e.hash < h; });
    auto last = first;
    // Equal hashes share their top bits, so the run never leaves the bucket.
    while (last != entries_.end() && last->hash == hash)
        ++last;
    return {first, last};
}

std::uint64_t hashFoldedKey(std::string_view key) {
    // Each group of eight folded bytes is packed lowest byte first into a word and mixed in. The
    // leftover 0 to 7 bytes go in last with their count in the top bits, and the key length is
    // part of the seed. "Abc" and "ABC" both give the word 0x636261 with a count of 3.
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ key.size();
    std::uint64_t word = 0;
    int filled = 0;
    for (const char c : key) {
        word |= std::uint64_t(static_cast<unsigned char>(ascii::toLower(c))) << (8 * filled);
        if (++filled == 8) {
            h = mix(h ^ word);
            word = 0;
            filled = 0;
        }
    }
    return mix(h ^ word ^ (std::uint64_t(filled) << 61));
}

} // namespace quillory::ads
