#include "channels/OrderedBuilds.h"

#include "settings/SettingsFile.h"

namespace quillory {

OrderedBuilds::OrderedBuilds(PracticeData& practice, const std::vector<std::string>& charts)
    : practice_(practice), charts_(charts),
      blocks_((charts.size() + kBlockCharts - 1) / kBlockCharts), reader_(practice.reader()),
      thread_([this] { buildOddBlocks(); }) {}

OrderedBuilds::~OrderedBuilds() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

OrderedBuilds::Block OrderedBuilds::build(PracticeData::Reader* reader, std::size_t block) const {
    const std::size_t first = block * kBlockCharts;
    const std::size_t end = std::min(first + kBlockCharts, charts_.size());
    Block built;
    built.reserve(end - first);
    for (std::size_t i = first; i < end; ++i)
        built.push_back(reader ? reader->buildMessage(charts_[i])
                               : practice_.buildMessage(charts_[i]));
    return built;
}

void OrderedBuilds::buildOddBlocks() {
    const SettingsReadBatch settingsBatch; // the builder reads DataPath before every chart
    try {
        for (std::size_t block = 1; block < blocks_; block += 2) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || block <= taken_ + kBlocksAhead; });
                if (stop_)
                    return;
            }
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

OrderedBuilds::Block OrderedBuilds::takeOddBlock(std::size_t block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || ready_.contains(block); });
    if (failure_)
        std::rethrow_exception(failure_);
    Block built = std::move(ready_.at(block));
    ready_.erase(block);
    return built;
}

PracticeData::Built& OrderedBuilds::next() {
    const std::size_t i = position_++;
    const std::size_t block = i / kBlockCharts;
    if (i % kBlockCharts == 0) {
        {
            const std::lock_guard lock(mutex_);
            taken_ = block;
        }
        changed_.notify_all();
        current_ = block % 2 == 0 ? build(nullptr, block) : takeOddBlock(block);
    }
    return current_.at(i % kBlockCharts);
}

} // namespace quillory
