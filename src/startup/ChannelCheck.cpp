/*
 * Starts the channel that the stored TransferType names and turns each ChannelHost start result
 * into a check outcome. Port and result-folder problems become questions that lead back to Setup,
 * while bad TCP settings become a message.
 */
#include "startup/StartupChecks.h"

#include "channels/ChannelHost.h"
#include "settings/Options.h"
#include "startup/StartupTexts.h"

namespace quillory::startup {

CheckResult StartupChecks::channel(ChannelHost& host) const {
    const std::string type = readOption(SettingsFile(settingsPath_), option::transferType);
    switch (host.start(parseTransferType(type))) {
    case ChannelHost::StartResult::Started:
        return CheckResult::pass(type);
    case ChannelHost::StartResult::NoChannel:
        // Passes, so start-up goes on with no channel running and the detail quotes the stored
        // type.
        return CheckResult::pass("\"" + type + "\" names no channel; none runs");
    case ChannelHost::StartResult::PortUnavailable:
        return CheckResult::question(kBadCommPortCaption, kBadCommPort, host.errorText());
    case ChannelHost::StartResult::TcpCannotListen:
        return CheckResult::question(kBadTcpPortCaption, kTcpPortUnusable, host.errorText());
    case ChannelHost::StartResult::TcpNotListening:
        return CheckResult::question(kBadTcpPortCaption, kTcpPortRefused, host.errorText());
    case ChannelHost::StartResult::TcpBadSettings: {
        // A message rather than a question, so confirming it ends the program. setting carries the
        // key the host reports, so the caller need not work it out.
        CheckResult result = CheckResult::message(
            kBadTcpSettingsCaption, kBadTcpSettings + host.errorText() + kBadTcpSettingsEnd,
            host.errorText());
        result.setting = host.errorSetting();
        return result;
    }
    case ChannelHost::StartResult::NoResultFolder:
        break;
    }
    // Reached by NoResultFolder and by any value the switch does not list.
    return CheckResult::question(kBadNetworkPathCaption, kBadNetworkPath, host.errorText());
}

} // namespace quillory::startup
