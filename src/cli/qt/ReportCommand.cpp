/*
 * Writes the transfer log beside the settings as a PDF at the first positional path, stamped with
 * the current time. It then prints how many records it wrote.
 */
#include "cli/Arguments.h"
#include "cli/Commands.h"

#include "core/Error.h"
#include "log/DbfTransferLog.h"
#include "log/TransferLogRows.h"
#include "platform/time/SystemClock.h"
#include "report/LogReportPdf.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace quillory::cli {

int reportCommand(const Invocation& call) {
    const Arguments& args = call.args;
    // main creates a QGuiApplication only when needsGuiApplication says so; otherwise this stops
    // the report.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Error("the report needs a GUI application object for its fonts");
    DbfTransferLog log(DbfTransferLog::pathBeside(call.settingsPath));
    TransferLogRows rows(log);
    const std::string& path = args.positional(0);
    writeLogReportPdf(rows, path, platform::SystemClock().now());
    call.env.out << rows.size() << " records written to " << path << "\n";
    return call.env.out.flush() ? Success : Failure;
}

} // namespace quillory::cli
