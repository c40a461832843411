/*
 * Makes and fills dBase IV transfer logs and builds HL7 query text for tests. appendTestRecords
 * opens the log shared and puts each Entry member in the field of its name, LOGTIME only when the
 * log has it.
 */
#include "support/TestLogs.h"

#include "platform/dbase/CreateTable.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/Table.h"

namespace quillory::test {

void createTestLog(const std::string& path, bool withLogTime) {
    dbase::createTable(path, dbase::Format::DBase4,
                       withLogTime ? dbase::logTableFields() : dbase::logTableFieldsWithoutTime());
}

void appendTestRecords(const std::string& path, const std::vector<DbfTransferLog::Entry>& entries) {
    dbase::Table table(path, dbase::Access::Shared);
    // Negative when the log has no LOGTIME field.
    const int logTime = table.fieldIndex(dbase::kLogTimeField);
    for (const DbfTransferLog::Entry& e : entries) {
        std::vector<std::string> values(table.fields().size());
        values[table.requireField("TRANSTYPE")] = e.transferType;
        values[table.requireField("RECPORT")] = e.receivePort;
        values[table.requireField("REPPORT")] = e.replyPort;
        values[table.requireField("REQUEST")] = e.request;
        values[table.requireField("RESULT")] = e.result;
        if (logTime >= 0)
            values[logTime] = e.logTime;
        table.append(values);
    }
}

// With segments 3 and tag "A", this gives the MSH line, then "NTE|1||A segment 1\r" and "NTE|2||A
// segment 2\r"; a count of 1 or less gives MSH alone.
std::string hl7Request(int segments, const std::string& tag) {
    std::string text =
        "MSH|^~\\&|LAB|ROR|QOR|PRACTICE|20240501120000||QRY^Q01|" + tag + "|P|2.3.1\r";
    for (int i = 1; i < segments; ++i)
        text += "NTE|" + std::to_string(i) + "||" + tag + " segment " + std::to_string(i) + "\r";
    return text;
}

} // namespace quillory::test
