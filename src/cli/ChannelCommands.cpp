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

int cycleCommand(const Invocation& call) {
    // Only a Network set-up has a result folder; anything else would fail every chart.
    const std::string type =
        readRequiredOption(SettingsFile(call.settingsPath), option::transferType);
    if (type != option::network) {
        call.env.err << "quillory-cli cycle: TransferType is \"" << type << "\" in "
                     << call.settingsPath << "; cycles run only for Network\n";
        return Failure;
    }
    DbfTransferLog log(DbfTransferLog::pathBeside(call.settingsPath));
    DbfSentDataTable sentData(DbfSentDataTable::pathBeside(call.settingsPath));
    NetworkShareCycle cycle(call.settingsPath, log, sentData);
    StopSignal stop;
    const CycleSummary summary = cycle.runCycle([&stop] { return !stop.requested(); });
    return reportCycle(summary, call.env.out, call.env.err, "quillory-cli cycle: ");
}

int serveCommand(const Invocation& call) {
    StopSignal stop;
    return serve(
        call.settingsPath, call.env.err, [&stop] { return !stop.requested(); },
        [&stop] { return std::string(stop.name()); });
}

} // namespace quillory::cli
