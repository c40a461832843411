#pragma once

#include "practice/PracticeData.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillory {

// Builds the messages of a chart list on two threads and hands them out in list order. The list
// is cut into blocks; each thread takes the next block that neither has begun, the calling thread
// on the practice object, the second on a reader of its own, and the calling thread hands out
// each block once it is built. The second thread keeps at most a few blocks ahead, so memory
// stays small whatever the list's length.
class OrderedBuilds {
public:
    static constexpr std::size_t kBlockCharts = 256;
    // Shorter lists gain too little to start a thread for.
    static constexpr std::size_t kWorthFrom = 2 * kBlockCharts;

    // practice and charts must outlive this object.
    OrderedBuilds(PracticeData& practice, const std::vector<std::string>& charts);
    // Stops the second thread; what it built ahead is dropped.
    ~OrderedBuilds();
    OrderedBuilds(const OrderedBuilds&) = delete;
    OrderedBuilds& operator=(const OrderedBuilds&) = delete;

    // What building charts[i] gave, for i = 0, 1, 2, ... in turn; the caller may take it over.
    PracticeData::Built& next();

private:
    using Block = std::vector<PracticeData::Built>;
    static constexpr std::size_t kBlocksAhead = 4;

    Block build(PracticeData::Reader* reader, std::size_t block) const;
    void buildAhead();
    Block take(std::size_t block);

    PracticeData& practice_;
    const std::vector<std::string>& charts_;
    std::size_t blocks_;
    std::unique_ptr<PracticeData::Reader> reader_;
    std::size_t position_ = 0; // the next chart that next() hands out
    Block current_;            // the block that holds it

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::size_t, Block> ready_; // built by the second thread, not taken yet
    std::size_t taken_ = 0;              // the block the calling thread is at
    std::size_t unclaimed_ = 0;          // the first block that no thread has begun
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // last: started once everything above is set
};

} // namespace quillory
