#include "platform/ads/CachedSource.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace quillory::ads {

namespace {

// Small enough that a miss costs little more than reading the record itself.
constexpr std::size_t blockSize = 8 * 1024;
// Blocks are found through a table with an entry for every block up to the highest one read:
// 4 bytes for each 8 KB of the file. Reads beyond this many blocks (128 GB) are not kept.
constexpr std::uint64_t maxBlocks = std::uint64_t(1) << 24;
// Reads this long go to the file directly.
constexpr std::size_t scanBytes = 64 * 1024;

class CachedSource final : public ByteSource {
public:
    CachedSource(std::unique_ptr<ByteSource> source, std::size_t budget)
        : ByteSource(source->name()), source_(std::move(source)),
          slots_(std::clamp<std::size_t>(budget / blockSize, 1, maxBlocks)) {}

    std::uint64_t size() const override { return source_->size(); }

    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        // A scan reads a long run once: kept, it would fill the cache with blocks it first has
        // to allocate and fault in, and push out the scattered records the cache is for.
        if (size >= scanBytes || offset >= maxBlocks * blockSize ||
            size > maxBlocks * blockSize - offset)
            return source_->readAt(offset, buffer, size);
        const std::lock_guard lock(mutex_);
        std::size_t done = 0;
        while (done < size) {
            const std::uint64_t position = offset + done;
            const Slot& slot = blockAt(position / blockSize);
            const std::size_t inBlock = position % blockSize;
            if (inBlock >= slot.length)
                break; // end of the file
            const std::size_t n = std::min(size - done, slot.length - inBlock);
            std::memcpy(buffer + done, slot.bytes.get() + inBlock, n);
            done += n;
            if (slot.length < blockSize)
                break;
        }
        return done;
    }

    // A record within one block is lent in place. The block's buffer stays with the view when the
    // block is dropped or read again: the cache then takes a new one.
    std::optional<View> viewAt(std::uint64_t offset, std::size_t size) const override {
        const std::uint64_t number = offset / blockSize;
        const std::size_t inBlock = offset % blockSize;
        if (number >= maxBlocks || size > blockSize - inBlock)
            return std::nullopt;
        const std::lock_guard lock(mutex_);
        const Slot& slot = blockAt(number);
        if (size > slot.length - std::min(slot.length, inBlock))
            return std::nullopt;
        return View{slot.bytes.get() + inBlock, slot.bytes};
    }

private:
    struct Slot {
        std::uint64_t number = 0;
        std::shared_ptr<char[]> bytes; // shared with the views lent from it
        std::size_t length = 0;
        bool referenced = false;
    };

    const Slot& blockAt(std::uint64_t number) const {
        if (number < where_.size() && where_[number] != 0) {
            const std::size_t index = where_[number] - 1;
            Slot& slot = slots_[index];
            if (slot.length == blockSize) {
                slot.referenced = true;
                return slot;
            }
            return fill(index); // read short at the end: the file may have grown
        }
        return fill(claimSlot(number));
    }

    // The clock algorithm: a block used since the hand last passed gets one more round.
    std::size_t claimSlot(std::uint64_t number) const {
        for (;;) {
            const std::size_t index = hand_;
            hand_ = (hand_ + 1) % slots_.size();
            Slot& slot = slots_[index];
            if (slot.bytes && slot.referenced) {
                slot.referenced = false;
                continue;
            }
            if (slot.bytes)
                where_[slot.number] = 0;
            slot.number = number;
            slot.length = 0;
            if (number >= where_.size())
                where_.resize(number + 1);
            where_[number] = std::uint32_t(index + 1);
            return index;
        }
    }

    const Slot& fill(std::size_t index) const {
        Slot& slot = slots_[index];
        // Views hold the buffer only through the cache, under the mutex held here, so a count of
        // one cannot grow meanwhile.
        if (!slot.bytes || slot.bytes.use_count() > 1)
            slot.bytes = std::make_shared_for_overwrite<char[]>(blockSize);
        try {
            slot.length = source_->readAt(slot.number * blockSize, slot.bytes.get(), blockSize);
        } catch (...) {
            where_[slot.number] = 0;
            slot.bytes.reset();
            throw;
        }
        slot.referenced = true;
        return slot;
    }

    std::unique_ptr<ByteSource> source_;
    mutable std::mutex mutex_;
    mutable std::vector<Slot> slots_;
    mutable std::vector<std::uint32_t> where_; // block number -> its slot + 1; 0 when not kept
    mutable std::size_t hand_ = 0;
};

} // namespace

std::unique_ptr<ByteSource> cachedSource(std::unique_ptr<ByteSource> source, std::size_t budget) {
    return std::make_unique<CachedSource>(std::move(source), budget);
}

} // namespace quillory::ads
