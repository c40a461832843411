#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace quillory {

// The texts of one log record.
struct LogRecord {
    std::string transferType, receivePort, replyPort, request, result;
    bool operator==(const LogRecord&) const = default;
};

// The transfer log as the channels see it. Implementations serialise appends themselves, so
// appendLogRecord may be called from any thread.
class TransferLog {
public:
    virtual ~TransferLog() = default;
    // Appends one record and writes it to the file at once; texts longer than their field are
    // cut. Throws quillory::Error when the record cannot be written.
    void appendLogRecord(const std::string& transferType, const std::string& receivePort,
                         const std::string& replyPort, const std::string& request,
                         const std::string& result) {
        appendLogRecords({{transferType, receivePort, replyPort, request, result}});
    }
    // Appends records in one go: all or none of them are in the file afterwards, in this order.
    virtual void appendLogRecords(const std::vector<LogRecord>& records) = 0;
};

// The logging switch (Logging > On / Off). It decides only whether answered queries are logged;
// the query channels read it from their own threads.
class LoggingSwitch {
public:
    explicit LoggingSwitch(bool on = true) : on_(on) {}
    bool isOn() const { return on_.load(std::memory_order_relaxed); }
    void set(bool on) { on_.store(on, std::memory_order_relaxed); }

private:
    std::atomic<bool> on_;
};

} // namespace quillory
