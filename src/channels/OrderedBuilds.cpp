/*
 * Builds the messages of a chart list on two threads and hands them out in list order, one block
 * of kBlockCharts at a time. The constructor starts buildAhead, which claims blocks under mutex_,
 * builds each on its own reader and parks it in ready_. next() walks the list and, at each block's
 * start, take() collects that block or builds an unclaimed one itself on the practice object. A
 * failure on the second thread is kept and rethrown by take().
 */
#include "channels/OrderedBuilds.h"

#include "settings/SettingsFile.h"

namespace quillory {

// The block count rounds up: 600 charts give (600 + 255) / 256 = 3 blocks.
OrderedBuilds::OrderedBuilds(PracticeData& practice, const std::vector<std::string>& charts)
    : practice_(practice), charts_(charts),
      blocks_((charts.size() + kBlockCharts - 1) / kBlockCharts), reader_(practice.reader()),
      thread_([this] { buildAhead(); }) {}

OrderedBuilds::~OrderedBuilds() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so that the waiting thread cannot miss it between testing its
        // condition and sleeping.
        stop_ = true;
    }
    changed_.notify_all();
    // Joined before any member is destroyed; blocks still in ready_ are dropped with the map.
    thread_.join();
}

OrderedBuilds::Block OrderedBuilds::build(PracticeData::Reader* reader, std::size_t block) const {
    const std::size_t first = block * kBlockCharts;
    // The last block may be short: with 600 charts, block 2 covers charts 512 to 599.
    const std::size_t end = std::min(first + kBlockCharts, charts_.size());
    Block built;
    built.reserve(end - first);
    for (std::size_t i = first; i < end; ++i)
        built.push_back(reader ? reader->buildMessage(charts_[i])
                               : practice_.buildMessage(charts_[i]));
    return built;
}

void OrderedBuilds::buildAhead() {
    const SettingsReadBatch settingsBatch; // the builder reads DataPath before every chart
    try {
        for (;;) {
            std::size_t block = 0;
            {
                std::unique_lock lock(mutex_);
                // Waits while it is more than kBlocksAhead past the caller: with taken_ at 0 it
                // may claim blocks up to 4.
                changed_.wait(lock, [&] {
                    return stop_ || unclaimed_ >= blocks_ || unclaimed_ <= taken_ + kBlocksAhead;
                });
                if (stop_ || unclaimed_ >= blocks_)
                    return;
                block = unclaimed_++;
            }
            // Built outside the lock, so that take() can claim and collect blocks meanwhile.
            Block built = build(reader_.get(), block);
            const std::lock_guard lock(mutex_);
            ready_.emplace(block, std::move(built));
            changed_.notify_all();
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        changed_.notify_all();
    }
}

// The block built. While the other thread builds it, this one builds the next block that neither
// has begun, so that both cores work; otherwise it would only wait, for the other thread is
// nearly always ahead.
OrderedBuilds::Block OrderedBuilds::take(std::size_t block) {
    std::unique_lock lock(mutex_);
    // Moving taken_ forward wakes buildAhead, whose window follows it.
    taken_ = block;
    changed_.notify_all();
    for (;;) {
        if (failure_)
            std::rethrow_exception(failure_);
        if (const auto it = ready_.find(block); it != ready_.end()) {
            Block built = std::move(it->second);
            ready_.erase(it);
            return built;
        }
        if (unclaimed_ < blocks_ && unclaimed_ <= block + kBlocksAhead) {
            const std::size_t claimed = unclaimed_++;
            lock.unlock();
            changed_.notify_all();
            Block built = build(nullptr, claimed);
            // The wanted block goes straight back and never passes through ready_.
            if (claimed == block)
                return built;
            lock.lock();
            ready_.emplace(claimed, std::move(built));
            continue;
        }
        changed_.wait(lock, [&] { return failure_ || ready_.contains(block); });
    }
}

PracticeData::Built& OrderedBuilds::next() {
    const std::size_t i = position_++;
    if (i % kBlockCharts == 0)
        current_ = take(i / kBlockCharts);
    return current_.at(i % kBlockCharts);
}

} // namespace quillory
