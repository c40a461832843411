#include "cli/Arguments.h"
#include "cli/Commands.h"

#include "channels/ChannelHost.h"
#include "channels/TcpListenOptions.h"
#include "settings/Options.h"
#include "startup/StartupChecks.h"

#include <functional>
#include <memory>

namespace quillory::cli {

namespace {

// One line per check; false when it failed.
bool report(std::ostream& out, const char* name, const startup::CheckResult& result) {
    out << name << ": ";
    if (result.passed())
        out << "ok";
    else
        out << result.caption << ": " << result.text;
    if (!result.detail.empty())
        out << " (" << result.detail << ")";
    out << "\n";
    return result.passed();
}

} // namespace

// The tray program's start-up validation, headless: it stops at the first failure, asks
// nothing and starts no channel for good (a port is opened and closed again).
int checkCommand(const Invocation& call) {
    std::ostream& out = call.env.out;
    startup::StartupChecks checks(call.settingsPath, call.env.programDir,
                                  platform::Registry::system());
    const std::string practice = readOption(SettingsFile(call.settingsPath), option::dataPath);
    std::unique_ptr<ChannelHost> host;
    const std::pair<const char*, std::function<startup::CheckResult()>> steps[] = {
        {"tables",
         [&] {
             host = std::make_unique<ChannelHost>(call.settingsPath);
             return startup::CheckResult::pass("log.dbf and ZAVPatData.dbf");
         }},
        {"Medisoft installation", [&] { return checks.medisoftInstalled(); }},
        {"Medisoft version", [&] { return checks.medisoftVersion(); }},
        {"practice", [&] { return checks.practice(practice); }},
        {"transfer type", [&] { return checks.transferType(); }},
        {"data version", [&] { return checks.dataVersion(practice); }},
        {"channel", [&] { return checks.channel(*host); }},
    };
    for (const auto& [name, step] : steps) {
        startup::CheckResult result;
        try {
            result = step();
        } catch (const std::exception& e) {
            result = startup::CheckResult::message("error", e.what(), {});
        }
        if (!report(out, name, result))
            return Failure;
    }
    if (host->runningChannel() == option::tcp && host->tcpOptions().openToEveryone())
        out << "warning: the TCP channel listens on every address for everyone; TCPBind and "
               "TCPAllowFrom restrict it\n";
    host->stop();
    return Success;
}

} // namespace quillory::cli
