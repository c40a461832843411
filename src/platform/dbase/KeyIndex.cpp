/*
 * Implements KeyIndex as an open-addressing hash table with linear probing. Slots hold each key's
 * hash, its place in one shared key buffer and its record. add() and find() both locate keys
 * through slotOf(). grow() rehashes the slots without touching the key buffer.
 */
#include "platform/dbase/KeyIndex.h"

#include "core/Error.h"

#include <functional>
#include <limits>

namespace quillory::dbase {

namespace {
constexpr std::size_t kFirstSlots = 64;
}

std::size_t KeyIndex::slotOf(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    // The loop always ends because add() keeps the table at most half full, so an empty slot is
    // reached. The stored hash is compared first, so most mismatches skip the string compare.
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.used || (slot.hash == hash &&
                           std::string_view(keys_).substr(slot.keyOffset, slot.keyLength) == key))
            return i;
    }
}

void KeyIndex::reserve(std::size_t keys) {
    std::size_t slots = kFirstSlots;
    // Example: 100 keys need 200 slots, so 64 doubles to 128 and then to 256; the table is never
    // shrunk here.
    while (slots < 2 * keys)
        slots *= 2;
    if (slots > slots_.size())
        grow(slots);
}

void KeyIndex::grow(std::size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used)
            continue;
        std::size_t i = std::size_t(slot.hash) & mask;
        while (slots_[i].used)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void KeyIndex::add(std::string_view key, std::uint32_t record) {
    // Grows before inserting so that at most half the slots are used after this key: with 32 keys
    // in 64 slots, 2 * 33 > 64 doubles them to 128.
    if (2 * (count_ + 1) > slots_.size())
        grow(slots_.empty() ? kFirstSlots : slots_.size() * 2);
    const std::uint64_t hash = std::hash<std::string_view>{}(key);
    Slot& slot = slots_[slotOf(key, hash)];
    if (slot.used)
        return; // the first record keeps the key
    // Slots store the key's offset and length as 32-bit numbers, so the buffer must stay within
    // that range.
    if (keys_.size() + key.size() > std::numeric_limits<std::uint32_t>::max())
        throw Error("the index of a table holds more than 4 GB of keys");
    slot = {hash, std::uint32_t(keys_.size()), std::uint32_t(key.size()), record, true};
    keys_.append(key);
    ++count_;
}

std::optional<std::uint32_t> KeyIndex::find(std::string_view key) const {
    if (slots_.empty())
        return std::nullopt;
    const Slot& slot = slots_[slotOf(key, std::hash<std::string_view>{}(key))];
    return slot.used ? std::optional(slot.record) : std::nullopt;
}

void KeyIndex::clear() {
    slots_.clear();
    keys_.clear();
    count_ = 0;
    // covered_ goes back to zero too, so every record has to be indexed again from the start of
    // the table.
    covered_ = 0;
}

} // namespace quillory::dbase
