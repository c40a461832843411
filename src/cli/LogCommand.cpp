#include "cli/Commands.h"

#include "core/Error.h"
#include "log/DbfTransferLog.h"

namespace quillory::cli {

namespace {

// A field as one TAB-separated column: TAB, CR, LF and the backslash itself are escaped, so that
// every line has as many fields as the header and a reader can restore each byte.
std::string column(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void printLine(std::ostream& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        out << (i > 0 ? "\t" : "") << column(fields[i]);
    out << '\n';
}

} // namespace

int logCommand(const Invocation& call) {
    DbfTransferLog log(DbfTransferLog::pathBeside(call.settingsPath));
    std::ostream& out = call.env.out;
    const bool timed = log.hasLogTime();
    std::vector<std::string> header = {"TRANSTYPE", "RECPORT", "REPPORT", "REQUEST", "RESULT"};
    if (timed)
        header.insert(header.begin(), "LOGTIME");
    printLine(out, header);
    const auto damage = log.forEach([&out, timed](const DbfTransferLog::Entry& e) {
        std::vector<std::string> fields = {e.transType, e.recPort, e.repPort, e.request, e.result};
        if (timed)
            fields.insert(fields.begin(), e.logTime);
        printLine(out, fields);
    });
    for (const std::string& text : damage)
        call.env.err << "quillory-cli log: skipped a damaged record: " << text << "\n";
    if (!out.flush())
        throw Error("cannot write to stdout");
    return damage.empty() ? Success : Failure;
}

} // namespace quillory::cli
