/*
 * Builds the transfer log's records for the query channels and writes them. Answered queries are
 * recorded only while logging is on; invalid requests always are. The refused and invalid-count
 * records carry no request, only a result that sums up several connections. append stamps every
 * record with the transfer type read from the settings at that moment.
 */
#include "channels/QueryLog.h"

#include "settings/Options.h"
#include "settings/SettingsFile.h"

namespace quillory {

QueryLog::QueryLog(TransferLog& log, const LoggingSwitch& logging, std::string settingsPath)
    : log_(log), logging_(logging), settingsPath_(std::move(settingsPath)) {}

std::string QueryLog::setting(const OptionKey& key) const {
    // The settings file is read anew on each call, so a changed transfer type applies to the next
    // batch.
    return readOption(SettingsFile(settingsPath_), key);
}

void QueryLog::answered(const std::string& port, std::string_view request,
                        const std::string& result) {
    if (auto record = answeredRecord(port, request, result)) {
        std::vector<LogRecord> records{std::move(*record)};
        append(records);
    }
}

void QueryLog::invalid(const std::string& port, std::string_view received) {
    std::vector<LogRecord> records{invalidRecord(port, received)};
    append(records);
}

std::optional<LogRecord> QueryLog::answeredRecord(const std::string& port, std::string_view request,
                                                  const std::string& result) const {
    if (!logging_.isOn())
        return std::nullopt;
    return LogRecord{{}, port, port, logRequestText(request), result};
}

LogRecord QueryLog::invalidRecord(const std::string& port, std::string_view received) const {
    return {{}, port, port, invalidRequestLogText(received), std::string(kInvalidRequest)};
}

LogRecord QueryLog::refusedRecord(const std::string& port, std::size_t connections) const {
    // One connection gives "Connection refused", three give "3 connections refused"; an empty port
    // adds " from other addresses" before the option's name.
    std::string result = connections == 1 ? "Connection refused"
                                          : std::to_string(connections) + " connections refused";
    if (port.empty())
        result += " from other addresses";
    result.append(": not in ").append(option::tcpAllowFrom.name);
    return {{}, port, port, {}, std::move(result)};
}

LogRecord QueryLog::invalidCountRecord(const std::string& port, std::size_t requests) const {
    std::string result = std::to_string(requests) + " more invalid HL7 request";
    // Two requests give "2 more invalid HL7 requests"; one keeps the singular.
    if (requests != 1)
        result += 's';
    if (port.empty())
        result += " from other addresses";
    return {{}, port, port, {}, std::move(result)};
}

void QueryLog::append(std::vector<LogRecord>& records) {
    // An empty batch returns before the settings are read.
    if (records.empty())
        return;
    const std::string transferType = setting(option::transferType);
    for (LogRecord& r : records)
        r.transferType = transferType;
    log_.appendLogRecords(records);
}

} // namespace quillory
