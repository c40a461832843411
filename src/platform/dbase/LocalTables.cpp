/*
 * Defines the field lists of the transfer log and the sent-data table and creates them empty, each
 * in its own format. Also empties a table by reopening it with exclusive access.
 */
#include "platform/dbase/LocalTables.h"

#include "platform/dbase/CreateTable.h"
#include "platform/dbase/Table.h"

namespace quillory::dbase {

std::vector<Field> logTableFieldsWithoutTime() {
    return {{kLogFields[0], FieldType::Character, 10},
            {kLogFields[1], FieldType::Character, 100},
            {kLogFields[2], FieldType::Character, 100},
            {kLogFields[3], FieldType::Memo, 0},
            {kLogFields[4], FieldType::Character, 254}};
}

std::vector<Field> logTableFields() {
    std::vector<Field> fields = logTableFieldsWithoutTime();
    // LOGTIME goes last, so the first five columns keep the same order in tables with and without
    // it.
    fields.push_back({kLogTimeField, FieldType::Character, 19});
    return fields;
}

std::vector<Field> sentDataTableFields() {
    return {{kChartNumberField, FieldType::Character, 20}, {kSentDataField, FieldType::Memo, 0}};
}

void createLogTable(const std::string& path) {
    createTable(path, Format::DBase4, logTableFields());
}

void createSentDataTable(const std::string& path) {
    createTable(path, Format::VisualFoxPro, sentDataTableFields());
}

void emptyForGood(std::unique_ptr<Table>& table) {
    const std::string path = table->path();
    // The caller's shared table is closed first, so that this program's own open table does not
    // stand in the way of exclusive access.
    table.reset();
    try {
        Table exclusive(path, Access::Exclusive);
        exclusive.deleteAll();
        exclusive.pack();
    } catch (...) {
        // Reopens the table shared before rethrowing, so the caller still holds an open table
        // after a failed emptying.
        table = std::make_unique<Table>(path, Access::Shared);
        throw;
    }
    // The exclusive table has already been closed at the end of the try block, before this shared
    // reopen.
    table = std::make_unique<Table>(path, Access::Shared);
}

} // namespace quillory::dbase
