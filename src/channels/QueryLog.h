#pragma once

#include "channels/QueryExchange.h"
#include "log/TransferLog.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

struct OptionKey;

// Where a channel reports what its peer never sees: a failed log append, a lost port. The TCP
// channel calls it from its own thread.
using ChannelErrorSink = std::function<void(const std::string& message)>;

// The records the query channels write. TransferType (and CommPort for the serial line) are read
// from the settings file when a record is written, so a change made meanwhile shows at once.
// Thread-safe as far as the log and the switch are; append failures pass as quillory::Error.
class QueryLog {
public:
    QueryLog(TransferLog& log, const LoggingSwitch& logging, std::string settingsPath);

    // An answered query; written only while the logging switch is on.
    void answered(const std::string& port, std::string_view request, const std::string& result);
    // Text that never formed a complete frame; written whatever the switch says, with at most
    // its first kMaxLoggedInvalidBytes. The channels throttle these (RecordThrottle).
    void invalid(const std::string& port, std::string_view received);

    // The same records, to be written later by append(); the transfer type is filled in then.
    std::optional<LogRecord> answeredRecord(const std::string& port, std::string_view request,
                                            const std::string& result) const;
    LogRecord invalidRecord(const std::string& port, std::string_view received) const;
    // Connections from a peer that TCPAllowFrom leaves out, written whatever the switch says:
    // one, with port "host:port", or several since the last such record, with port the address
    // alone, or empty for addresses not recorded one by one.
    LogRecord refusedRecord(const std::string& port, std::size_t connections) const;
    // Invalid requests not recorded one by one, from port (an address, or the serial line), or
    // with port empty from addresses not followed; written whatever the switch says.
    LogRecord invalidCountRecord(const std::string& port, std::size_t requests) const;
    // Writes records in one go, each with the transfer type as the settings file has it now.
    void append(std::vector<LogRecord>& records);

    std::string setting(const OptionKey& key) const;

private:
    TransferLog& log_;
    const LoggingSwitch& logging_;
    std::string settingsPath_;
};

} // namespace quillory
