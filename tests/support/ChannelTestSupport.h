#pragma once

#include "channels/RecordThrottle.h"
#include "core/Error.h"
#include "log/TransferLog.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillory {
// Shows a record in a failure message, with a long request cut short.
void PrintTo(const LogRecord& record, std::ostream* out);
} // namespace quillory

namespace quillory::test {

// Keeps the records in memory; can be told to refuse appends.
class FakeTransferLog : public TransferLog {
public:
    void appendLogRecords(const std::vector<LogRecord>& records) override {
        std::lock_guard lock(mutex_);
        if (failing_)
            throw Error("log.dbf is locked");
        records_.insert(records_.end(), records.begin(), records.end());
    }
    std::vector<LogRecord> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    void setFailing(bool failing) {
        std::lock_guard lock(mutex_);
        failing_ = failing;
    }

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
    bool failing_ = false;
};

// A settings file in a temporary folder.
class TempSettings {
public:
    explicit TempSettings(const std::string& options);
    std::string path() const;
    std::string dir() const { return dir_.path().toStdString(); }
    void write(const std::string& options) const;

private:
    QTemporaryDir dir_;
};

// A clock for the channels' throttles that moves only when told, read from any thread, and a tick
// short enough that a test sees a due record at once.
class FakeThrottleClock {
public:
    ThrottleTiming timing() {
        return {[this] {
                    return RecordThrottle::Clock::time_point(std::chrono::hours(1)) +
                           std::chrono::seconds(seconds_.load());
                },
                std::chrono::milliseconds(10)};
    }
    void advance(std::chrono::seconds by) { seconds_ += by.count(); }

private:
    std::atomic<long long> seconds_{0};
};

// Pumps Qt events of this thread until done() or the timeout; returns done().
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A query as a laboratory sends it: MSH with MSH-9 QRY^Q01, then QRD (QRD-3 "I"), each segment
// ended by a carriage return.
inline const std::string kQuery = "MSH|^~\\&|LAB|ROR|QUILLORY|PRACTICE|20240101120000||QRY^Q01|"
                                  "MSG00001|P|2.3.1\rQRD|20240101120000|R|I|Q0001|||1^RD|"
                                  "SMIJA000|DEM\r";
// kQuery without its last carriage return: what the peer gets back.
inline const std::string kReply = kQuery.substr(0, kQuery.size() - 1);

// N of a REQUEST cut to its first kMaxLoggedInvalidBytes and ended by " [N bytes received]";
// nothing when what follows them is not such a note.
std::optional<std::size_t> receivedBytesNote(const std::string& request);

inline std::string framed(const std::string& message) {
    return "\x0B" + message + "\x1C\r";
}

} // namespace quillory::test
