#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/CycleReport.h"
#include "cli/Serve.h"
#include "cli/StopSignal.h"

#include "channels/DbfSentDataTable.h"
#include "channels/NetworkShareCycle.h"
#include "log/DbfTransferLog.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/PosixFile.h"
#include "settings/SettingsFile.h"

#include <cstdio>

namespace quillory::cli {

namespace {

std::string escapeLineBreaks(const std::string& field) {
    std::string out;
    for (char c : field) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

} // namespace

int initTablesCommand(const Invocation& call) {
    const Arguments args(call.args, {}, 0);
    const struct {
        std::string path;
        void (*create)(const std::string&);
    } tables[] = {{DbfTransferLog::pathBeside(call.settingsPath), dbase::createLogTable},
                  {DbfSentDataTable::pathBeside(call.settingsPath), dbase::createSentDataTable}};
    for (const auto& table : tables) {
        if (dbase::fileExists(table.path)) {
            call.env.out << "kept " << table.path << "\n";
            continue;
        }
        table.create(table.path);
        call.env.out << "created " << table.path << "\n";
    }
    return Success;
}

int cycleCommand(const Invocation& call) {
    const Arguments args(call.args, {}, 0);
    DbfTransferLog log(DbfTransferLog::pathBeside(call.settingsPath));
    DbfSentDataTable sentData(DbfSentDataTable::pathBeside(call.settingsPath));
    NetworkShareCycle cycle(call.settingsPath, log, sentData);
    StopSignal stop;
    const CycleSummary summary = cycle.runCycle([&stop] { return !stop.requested(); });
    return reportCycle(summary, call.env.out, call.env.err, "quillory-cli cycle: ");
}

int serveCommand(const Invocation& call) {
    const Arguments args(call.args, {}, 0);
    StopSignal stop;
    return serve(call.settingsPath, call.env.err, [&stop] { return !stop.requested(); });
}

int logCommand(const Invocation& call) {
    const Arguments args(call.args, {}, 0);
    DbfTransferLog log(DbfTransferLog::pathBeside(call.settingsPath));
    std::ostream& out = call.env.out;
    const auto damage = log.forEach([&out](const DbfTransferLog::Entry& e) {
        out << escapeLineBreaks(e.transType) << '\t' << escapeLineBreaks(e.recPort) << '\t'
            << escapeLineBreaks(e.repPort) << '\t' << escapeLineBreaks(e.request) << '\t'
            << escapeLineBreaks(e.result) << '\n';
    });
    for (const std::string& text : damage)
        call.env.err << "skipped: " << text << "\n";
    return out.flush() && damage.empty() ? Success : Failure;
}

} // namespace quillory::cli
