// The read cache of a table file must give the bytes the file holds, whatever it keeps or drops.
#include "ads_test_support.h"
#include "platform/ads/AdtTable.h"
#include "platform/ads/ByteSource.h"
#include "platform/ads/CachedSource.h"
#include "platform/ads/RecordScanner.h"

#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>

namespace quillory::ads {
namespace {
using namespace test;

constexpr std::size_t block = 8 * 1024;

std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

// Reads that cross blocks, end past the file, and come back to blocks dropped to make room.
TEST(AdsCachedSource, GivesTheSourceBytesWhileDroppingBlocks) {
    const std::string bytes = noise(20 * block + 123, 1);
    const auto cached = cachedSource(memorySource("t.adt", bytes), 3 * block);
    std::mt19937 random(2);
    for (int n = 0; n < 5000; ++n) {
        const std::uint64_t offset = random() % (bytes.size() + block);
        const std::size_t size = random() % (3 * block);
        std::string got(size, '\0');
        const std::size_t expected =
            offset < bytes.size() ? std::min(size, bytes.size() - offset) : 0;
        ASSERT_EQ(cached->readAt(offset, got.data(), size), expected) << offset << " " << size;
        ASSERT_EQ(got.substr(0, expected),
                  bytes.substr(std::min<std::size_t>(offset, bytes.size()), expected))
            << offset << " " << size;
    }
    char byte = 0;
    EXPECT_EQ(cached->readAt(std::uint64_t(1) << 50, &byte, 1), 0u); // far past any table
}

TEST(AdsCachedSource, SeesWhatIsAppendedAfterTheEndWasRead) {
    TempFolder folder;
    const std::string path = folder.file("t.adt");
    const std::string first = noise(block + 100, 3), more = noise(block, 4);
    writeBytes(path, first);
    const auto cached = cachedSource(openFileSource(path), 4 * block);
    std::string got(200, '\0');
    EXPECT_EQ(cached->readAt(block, got.data(), got.size()), 100u);
    std::ofstream(path, std::ios::binary | std::ios::app) << more;
    ASSERT_EQ(cached->readAt(block, got.data(), got.size()), 200u);
    EXPECT_EQ(got, (first + more).substr(block, 200));
}

// Records are lent in place from the cache's blocks and the scanner's chunks: each record kept
// must still read as it was while the blocks are dropped and the chunks filled again. Records
// of 700 bytes cross block boundaries, so some are copies.
TEST(AdsCachedSource, RecordsKeptWhileBlocksAreDroppedReadAsTheyWere) {
    TempFolder folder;
    const std::string path = folder.file("t.adt");
    constexpr std::uint32_t rows = 1600; // over a scanner chunk of 1 MB
    const auto valueOf = [](std::uint32_t row) {
        return std::to_string(row) + noise(8, row).substr(0, 1) + std::string(600, 'a' + row % 26);
    };
    std::vector<std::vector<Value>> values;
    for (std::uint32_t row = 0; row < rows; ++row)
        values.push_back({text(valueOf(row))});
    writeTable(path, {{"Text", FieldType::Character, 700}}, values);

    const AdtTable table(path, 3 * block);
    std::vector<std::uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    std::vector<Record> read(rows);
    for (const std::uint32_t slot : order)
        ASSERT_TRUE(table.read(slot, read[slot]));
    std::vector<Record> scanned;
    Record record;
    RecordScanner scanner(table);
    while (scanner.next(record))
        scanned.push_back(record);
    ASSERT_EQ(scanned.size(), std::size_t(rows));
    for (std::uint32_t row = 0; row < rows; ++row) {
        ASSERT_EQ(read[row].chars(0), valueOf(row)) << row;
        ASSERT_EQ(scanned[row].chars(0), valueOf(row)) << row;
    }
}

} // namespace
} // namespace quillory::ads
