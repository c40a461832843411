#include "channels/QueryLog.h"

#include "settings/Options.h"
#include "settings/SettingsFile.h"

namespace quillory {

QueryLog::QueryLog(TransferLog& log, const LoggingSwitch& logging, std::string settingsPath)
    : log_(log), logging_(logging), settingsPath_(std::move(settingsPath)) {}

std::string QueryLog::setting(const OptionKey& key) const {
    return readOption(SettingsFile(settingsPath_), key);
}

void QueryLog::answered(const std::string& port, std::string_view request,
                        const std::string& result) {
    if (!logging_.isOn())
        return;
    log_.AppendLogRecord(setting(option::transferType), port, port, logRequestText(request),
                         result);
}

void QueryLog::invalid(const std::string& port, std::string_view received) {
    log_.AppendLogRecord(setting(option::transferType), port, port, invalidRequestLogText(received),
                         std::string(kInvalidRequest));
}

} // namespace quillory
