/*
 * Prints the transfer log, or the monthly archive chosen with --month, as TAB-separated lines: a
 * header, then one line per entry, each field escaped by logColumnText. LOGTIME is put first in
 * both the header and the rows only when the log has it, so the columns stay aligned. Damaged
 * records are reported on the error stream while the intact rows still print, and they turn the
 * exit code to Failure.
 */
#include "cli/Commands.h"
#include "cli/LogColumn.h"

#include "core/Error.h"
#include "log/DbfTransferLog.h"
#include "log/LogArchives.h"
#include "platform/FileSystem.h"

namespace quillory::cli {

namespace {

void printLine(std::ostream& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        out << (i > 0 ? "\t" : "") << logColumnText(fields[i]);
    out << '\n';
}

} // namespace

int logCommand(const Invocation& call) {
    std::string path = DbfTransferLog::pathBeside(call.settingsPath);
    if (const auto month = call.args.option("month")) {
        path = log_archives::archivePath(path, *month);
        // A missing archive is named with both the month and its path.
        if (!platform::exists(path))
            throw Error("there is no archive of the transfer log for " + *month + " (" + path +
                        ")");
    }
    DbfTransferLog log(path);
    std::ostream& out = call.env.out;
    const bool timed = log.hasLogTime();
    std::vector<std::string> header = {"TRANSTYPE", "RECPORT", "REPPORT", "REQUEST", "RESULT"};
    if (timed)
        header.insert(header.begin(), "LOGTIME");
    printLine(out, header);
    const auto damage = log.forEach([&out, timed](const DbfTransferLog::Entry& e) {
        std::vector<std::string> fields = {e.transferType, e.receivePort, e.replyPort, e.request,
                                           e.result};
        if (timed)
            fields.insert(fields.begin(), e.logTime);
        printLine(out, fields);
    });
    for (const std::string& text : damage)
        call.env.err << "quillory-cli log: skipped a damaged record: " << text << "\n";
    // Flushing shows whether the buffered lines reached stdout; a failure throws instead of
    // returning Failure.
    if (!out.flush())
        throw Error("cannot write to stdout");
    return damage.empty() ? Success : Failure;
}

} // namespace quillory::cli
