#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "platform/files/FileLookup.h"

#include "core/Error.h"
#include "export/InsuranceExport.h"
#include "export/InsuranceExportTexts.h"
#include "log/DbfTransferLog.h"
#include "log/TransferLogRows.h"
#include "platform/time/SystemClock.h"
#include "report/LogReportPdf.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <exception>

namespace quillory::cli {

int exportInsuranceCommand(const Invocation& call) {
    const Arguments& args = call.args;
    const std::string& directory = args.positional(0);
    try {
        InsuranceExport(call.settingsPath).writeCreating(directory);
    } catch (const std::exception& e) {
        call.env.err << "quillory-cli export-insurance: " << texts::exportFailed(e.what(), " ")
                     << "\n";
        return Failure;
    }
    call.env.out << texts::exportComplete(directory) << "\n";
    return call.env.out.flush() ? Success : Failure;
}

int reportCommand(const Invocation& call) {
    const Arguments& args = call.args;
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
