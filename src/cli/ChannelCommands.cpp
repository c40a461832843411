#include "cli/Commands.h"
#include "cli/CycleReport.h"
#include "cli/Serve.h"
#include "cli/StopSignal.h"
#include "settings/Options.h"

#include "channels/DbfSentDataTable.h"
#include "channels/NetworkShareCycle.h"
#include "log/DbfTransferLog.h"
#include "platform/FileSystem.h"
#include "platform/dbase/LocalTables.h"
#include "settings/SettingsFile.h"

namespace quillory::cli {

int initTablesCommand(const Invocation& call) {
    const struct {
        std::string path;
        void (*create)(const std::string&);
    } tables[] = {{DbfTransferLog::pathBeside(call.settingsPath), dbase::createLogTable},
                  {DbfSentDataTable::pathBeside(call.settingsPath), dbase::createSentDataTable}};
    for (const auto& table : tables) {
        if (platform::exists(table.path)) {
            call.env.out << "kept " << table.path << "\n";
            continue;
        }
        table.create(table.path);
        call.env.out << "created " << table.path << "\n";
    }
    return Success;
}

namespace {

// Only a Network set-up has a result folder; anything else would fail every chart.
bool isNetwork(const Invocation& call, const char* command, const char* what) {
    const std::string type =
        readRequiredOption(SettingsFile(call.settingsPath), option::transferType);
    if (parseTransferType(type) == TransferType::Network)
        return true;
    call.env.err << "quillory-cli " << command << ": TransferType is \"" << type << "\" in "
                 << call.settingsPath << "; " << what << " only for Network\n";
    return false;
}

// The practice could not be read: the one setting that names it, and the file that holds it.
void explainPractice(const CycleSummary& summary, const Invocation& call, const char* command) {
    if (!summary.listFailed && summary.notRead.count == 0)
        return;
    const std::string dataPath = readOption(SettingsFile(call.settingsPath), option::dataPath);
    call.env.err << "quillory-cli " << command << ": the practice is read from DataPath "
                 << (dataPath.empty() ? "(not set)" : "\"" + dataPath + "\"") << " in "
                 << call.settingsPath << "; change it if it does not name the practice's folder\n";
}

// The log as the cycles of serve and the tray program write it: a new one each month.
std::unique_ptr<DbfTransferLog> logForWriting(const Invocation& call, const char* command) {
    std::ostream& err = call.env.err;
    return DbfTransferLog::openForWriting(
        call.settingsPath, [&err, command](const std::string& text) {
            err << "quillory-cli " << command << ": " << text << "\n";
        });
}

} // namespace

int cycleCommand(const Invocation& call) {
    if (!isNetwork(call, "cycle", "cycles run"))
        return Failure;
    const std::unique_ptr<DbfTransferLog> log = logForWriting(call, "cycle");
    DbfSentDataTable sentData(DbfSentDataTable::pathBeside(call.settingsPath));
    NetworkShareCycle cycle(call.settingsPath, *log, sentData);
    StopSignal stop;
    const CycleSummary summary = cycle.runCycle([&stop] { return !stop.requested(); });
    const int code = reportCycle(summary, call.env.out, call.env.err, "quillory-cli cycle: ");
    explainPractice(summary, call, "cycle");
    return code;
}

// Refuses rather than waits while a cycle holds the lock: a first run may take many minutes, and
// a command that returns at once tells the helpdesk what happened.
int resendCommand(const Invocation& call) {
    if (!isNetwork(call, "resend", "charts are resent"))
        return Failure;
    std::vector<std::string> charts;
    for (std::size_t i = 0; i < call.args.positionalCount(); ++i)
        charts.push_back(call.args.positional(i));
    const std::unique_ptr<DbfTransferLog> log = logForWriting(call, "resend");
    DbfSentDataTable sentData(DbfSentDataTable::pathBeside(call.settingsPath));
    NetworkShareCycle cycle(call.settingsPath, *log, sentData);
    const CycleSummary summary = cycle.resend(charts);
    if (summary.skipped) {
        call.env.err << "quillory-cli resend: a cycle is running on these tables; nothing was "
                        "sent, try again when it has ended\n";
        return Failure;
    }
    const int code = reportCycle(summary, call.env.out, call.env.err, "quillory-cli resend: ");
    explainPractice(summary, call, "resend");
    return summary.failed() > 0 ? Failure : code; // a chart not sent is a failure here
}

int serveCommand(const Invocation& call) {
    StopSignal stop;
    return serve(
        call.settingsPath, call.env.err, [&stop] { return !stop.requested(); },
        [&stop] { return std::string(stop.name()); });
}

} // namespace quillory::cli
