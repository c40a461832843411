#include "cli/Arguments.h"
#include "cli/Commands.h"

#include "channels/DbfSentDataTable.h"
#include "channels/WaitingResultFiles.h"
#include "cli/RequiredFiles.h"
#include "cli/WithQt.h"
#include "log/DbfTransferLog.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/files/FileLookup.h"
#include "practice/PracticeConnection.h"
#include "settings/Options.h"
#include "startup/StartupChecks.h"

#include <chrono>
#include <functional>
#include <optional>

namespace quillory::cli {

namespace {

// A check's outcome, and what to change when it failed.
struct Step {
    const char* name;
    std::function<startup::CheckResult()> run;
    std::string fix; // "DataPath in FILE"; empty when the detail says it all
};

// One line per check: "NAME: ok (DETAIL)", or "NAME: CAPTION: DETAIL; change FIX". The dialogs'
// texts ask Yes or No, which a terminal cannot answer, so they are left out.
bool report(std::ostream& out, const Step& step, const startup::CheckResult& result,
            const std::string& settingsPath) {
    out << step.name << ": ";
    if (result.passed()) {
        out << "ok";
        if (!result.detail.empty())
            out << " (" << result.detail << ")";
    } else {
        out << result.caption << ": " << result.detail;
        if (!result.setting.empty())
            out << "; change " << result.setting << " in " << settingsPath;
        else if (!step.fix.empty())
            out << "; change " << step.fix;
    }
    out << "\n";
    return result.passed();
}

// The channels start only for these names, letter case included.
startup::CheckResult exactTransferType(const std::string& type, const std::string& settingsPath) {
    if (parseTransferType(type) != TransferType::None)
        return startup::CheckResult::pass(type);
    return startup::CheckResult::question(
        "Invalid Transfer Type", {},
        "TransferType is \"" + type + "\" in " + settingsPath +
            "; it must be Network, TCP or Serial, written exactly so");
}

// The folder exists, but the program's user may still be unable to put a file into it.
startup::CheckResult resultFolderTakesFiles(const std::string& folder) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string probe =
        platform::withTrailingSeparator(folder) + ".quillory-check-" + std::to_string(stamp);
    try {
        platform::File(probe, platform::File::Mode::CreateNew).close();
    } catch (const platform::FileError& e) {
        return startup::CheckResult::question("Invalid Network Path", {},
                                              "cannot write into " + folder + ": " + e.reason());
    }
    platform::removeFile(probe);
    return startup::CheckResult::pass(folder + " takes files");
}

std::string keyOfChannel(const std::string& type) {
    if (parseTransferType(type) == TransferType::Serial)
        return std::string(option::commPort.name);
    if (parseTransferType(type) == TransferType::Tcp)
        return std::string(option::tcpPort.name);
    return std::string(option::networkResult.name);
}

} // namespace

// The tray program's start-up validation, headless: it stops at the first failure, asks
// nothing and starts no channel for good (a port is opened and closed again). With --service,
// only what serve needs: no Medisoft installation, which the service never looks up.
int checkCommand(const Invocation& call) {
    std::ostream& out = call.env.out;
    const bool service = call.args.flag("service");
    const platform::Registry registry = platform::Registry::system();
    startup::StartupChecks checks(call.settingsPath, call.env.programDir, registry);
    const SettingsFile settings(call.settingsPath);
    const std::string practice = readOption(settings, option::dataPath);
    const std::string type = readOption(settings, option::transferType);
    const auto in = [&](const OptionKey& key) {
        return std::string(key.name) + " in " + call.settingsPath;
    };
    const std::string registryFile =
        registry.whereRead(platform::Registry::Hive::CurrentUser) + " (" + kRootDataPathValue + ")";
    ChannelTrial channel;
    std::vector<Step> steps = {
        {"tables",
         [&] {
             requireTable(DbfTransferLog::pathBeside(call.settingsPath), call.settingsPath);
             requireTable(DbfSentDataTable::pathBeside(call.settingsPath), call.settingsPath);
             DbfTransferLog log(DbfTransferLog::pathBeside(call.settingsPath));
             DbfSentDataTable sentData(DbfSentDataTable::pathBeside(call.settingsPath));
             return startup::CheckResult::pass("log.dbf and ZAVPatData.dbf");
         },
         {}},
    };
    if (!service) {
        steps.push_back(
            {"Medisoft installation", [&] { return checks.medisoftInstalled(); }, registryFile});
        steps.push_back({"Medisoft version", [&] { return checks.medisoftVersion(); },
                         "Medisoft, or " + checks.versionFile()});
    }
    steps.push_back({"practice", [&] { return checks.practice(practice); }, in(option::dataPath)});
    steps.push_back({"transfer type", [&] { return exactTransferType(type, call.settingsPath); },
                     in(option::transferType)});
    if (!service)
        steps.push_back({"data version", [&] { return checks.dataVersion(practice); },
                         in(option::dataPath) + ", or " + checks.versionFile()});
    steps.push_back({"channel",
                     [&] {
                         channel = tryChannel(checks, call.settingsPath);
                         return channel.result;
                     },
                     std::string(keyOfChannel(type)) + " in " + call.settingsPath});
    if (parseTransferType(type) == TransferType::Network)
        steps.push_back(
            {"result folder",
             [&] { return resultFolderTakesFiles(readOption(settings, option::networkResult)); },
             in(option::networkResult) + ", or the folder's permissions"});
    std::optional<WaitingResultFiles> waiting;
    if (parseTransferType(type) == TransferType::Network)
        steps.push_back(
            {"waiting files",
             [&] {
                 const auto minutes = staleResultMinutes(settings);
                 if (!minutes)
                     return startup::CheckResult::message("error", {}, staleMinutesError(settings));
                 waiting =
                     waitingResultFiles(readOption(settings, option::networkResult), *minutes);
                 return startup::CheckResult::pass(
                     std::to_string(waiting->files) + " .HL7 file(s), " +
                     std::to_string(waiting->staleFiles) + " waiting longer than " +
                     std::to_string(*minutes) + " minutes");
             },
             in(option::staleResultMinutes)});
    for (const Step& step : steps) {
        startup::CheckResult result;
        try {
            result = step.run();
        } catch (const std::exception& e) {
            result = startup::CheckResult::message("error", {}, e.what());
        }
        if (!report(out, step, result, call.settingsPath))
            return Failure;
    }
    if (!channel.warning.empty())
        out << "warning: " << channel.warning << "\n";
    // Files the laboratory left are no fault of the set-up, but the helpdesk must hear of them.
    if (waiting && waiting->staleFiles > 0)
        out << "warning: " << staleFilesNotice(*waiting) << "\n";
    return Success;
}

} // namespace quillory::cli
