/*
 * Linked in a build without Qt. serve for TCP or Serial, report and status each print one line
 * through withoutQt and return Failure. tryChannel still checks the result folder for Network,
 * gives a "No Qt" message for TCP and Serial, and passes for any other TransferType.
 */
#include "cli/Commands.h"
#include "cli/WithQt.h"

#include "settings/Options.h"

namespace quillory::cli {

namespace {

// Writes one line to err naming the command and what needs Qt. The caller returns Failure.
int withoutQt(std::ostream& err, const std::string& command, const std::string& needing) {
    err << "quillory-cli " << command << ": this build has no Qt, which " << needing
        << " needs; build quillory-cli with Qt 6 (as on Linux) for it\n";
    return Failure;
}

} // namespace

int serveQueryChannel(const std::string&, const std::string& type, std::ostream& err,
                      const std::function<bool()>&, const std::function<std::string()>&) {
    return withoutQt(err, "serve", "the " + type + " channel");
}

ChannelTrial tryChannel(const startup::StartupChecks& checks, const std::string& settingsPath) {
    const std::string type = readOption(SettingsFile(settingsPath), option::transferType);
    const TransferType parsed = parseTransferType(type);
    if (parsed == TransferType::Network)
        return {checks.resultFolder(), {}};
    if (parsed == TransferType::Tcp || parsed == TransferType::Serial)
        return {startup::CheckResult::message("No Qt", {},
                                              "this build has no Qt, which the " + type +
                                                  " channel needs; build quillory-cli with Qt 6 "
                                                  "for it"),
                {}};
    // An unknown or empty TransferType passes, since no channel would run.
    return {startup::CheckResult::pass("\"" + type + "\" names no channel; none runs"), {}};
}

int reportCommand(const Invocation& call) {
    return withoutQt(call.env.err, "report", "the printed log");
}

int statusCommand(const Invocation& call) {
    return withoutQt(call.env.err, "status", "the status command");
}

} // namespace quillory::cli
