#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::dbase {

// In-memory index of one character field: value -> first record holding it. covered() tells how
// many records from the start of the table have been looked at, so appends are added one by one.
// One flat table and one buffer of keys: a node a record cost more to build and free than the
// look-ups it served.
class KeyIndex {
public:
    std::uint32_t covered() const { return covered_; }
    void setCovered(std::uint32_t records) { covered_ = records; }
    // Room for this many keys in all, so that adding them does not grow the table again and again.
    void reserve(std::size_t keys);
    void add(std::string_view key, std::uint32_t record);
    std::optional<std::uint32_t> find(std::string_view key) const;
    void clear();

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t keyOffset = 0;
        std::uint32_t keyLength = 0;
        std::uint32_t record = 0;
        bool used = false;
    };
    // The slot holding key, or the empty slot where it belongs.
    std::size_t slotOf(std::string_view key, std::uint64_t hash) const;
    void grow(std::size_t slots);

    std::vector<Slot> slots_; // a power of two, at most half full
    std::string keys_;
    std::size_t count_ = 0;
    std::uint32_t covered_ = 0;
};

} // namespace quillory::dbase
